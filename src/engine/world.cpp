#include "engine/world.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "camera_math.h"
#include "engine/contacts.h"
#include "engine/prefs_store.h"
#include "engine/recording.h"

namespace tess::engine {

namespace {

// Due times are sums of float frame times; the slack lets 120 steps of 1/60 s reach 2 s.
constexpr double kTimeEpsilon = 1e-6;
using Pair = std::pair<EntityId, EntityId>;

Pair orderedPair(EntityId a, EntityId b) {
  return a < b ? Pair{a, b} : Pair{b, a};
}

// Where an entity's contacts are measured from: the centre of its first box, else its position.
Vec3 contactCentre(const Entity& e) {
  if (const auto* box = e.get<BoxCollider>()) return worldBox(e, *box).centre();
  return e.position();
}

bool live(const Entity& e) {
  return !e.destroyPending() && e.activeInHierarchy();
}

void collectSubtree(Entity& e, std::vector<Entity*>& out) {
  out.push_back(&e);
  for (std::size_t i = 0; i < e.childCount(); ++i) collectSubtree(e.child(i), out);
}

// Calls fn on every component of e while e stays live; stops as soon as a call deactivates or
// destroys it. Indexes afresh, so components added meanwhile are reached too. `liveAt` is the
// activity count at which e was last found live (none: not known); the full test runs only
// once something has changed since.
template <class Fn>
void callComponents(Entity& e, Fn&& fn, std::optional<std::uint64_t> liveAt = std::nullopt) {
  for (std::size_t i = 0; i < e.components().size(); ++i) {
    if (liveAt != Entity::activityChanges()) {
      if (!live(e)) return;
      liveAt = Entity::activityChanges();
    }
    fn(*e.components()[i]);
  }
}

}  // namespace

struct World::Impl {
  struct Task {
    double due;
    std::uint64_t serial;        // start order; also tells routines armed during the routine phase apart
    EntityId ownerEntity;        // dropped unrun once this entity is gone
    Routine routine;             // a routine, or
    std::function<void()> call;  // a delayed call
  };
  struct DelayedDestroy {
    EntityId id;
    double due;
  };
  struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    Vec2 position;
  };
  struct ContactEvent {
    enum class Kind { Begin, Stay, End } kind;
    Pair pair;
    float distance;
  };

  explicit Impl(World& w) : self(w), prefs(std::make_unique<MemoryPrefs>()), platform(&recording) {}

  World& self;

  // scenes
  std::map<std::string, SceneBuilder, std::less<>> scenes;
  std::string activeScene;
  std::string pendingScene;
  bool building = false;
  std::vector<EntityId> builtRoots;  // roots made while building, in creation order

  // entities: kept roots first, then the scene's roots
  std::vector<std::unique_ptr<Entity>> roots;
  std::unordered_set<EntityId> kept;
  std::vector<std::unique_ptr<Entity>> templates;
  std::unordered_map<EntityId, Entity*> byId;
  std::unordered_set<const Entity*> livePointers;
  EntityId nextId = 1;

  // time
  double time = 0.0;
  float dt = 0.0f;
  std::uint64_t frame = 0;

  // routines, delayed calls, destruction
  std::vector<Task> tasks;
  std::uint64_t taskSerial = 0;
  std::vector<EntityId> pendingDestroy;
  std::vector<DelayedDestroy> delayedDestroys;

  // physics
  std::vector<Pair> contacts;  // sorted
  // Scratch of the physics step, kept so a steady frame allocates nothing.
  struct Box {
    Entity* entity;
    Aabb box;
    bool body;
  };
  std::vector<Box> boxes;
  std::vector<Pair> touchingNow;
  std::vector<ContactEvent> events;
  std::vector<Task> dueTasks;
  std::vector<EntityId> dueDestroys;
  std::unordered_map<EntityId, Vec3> bodyPositions;  // where physics last left each body

  // pointer
  std::vector<PointerEvent> queued;
  bool inputHeld = false;
  Vec2 inputPosition{0.0f};
  PointerState pointer;
  bool releaseBeforePress = false;
  bool pressed = false;
  bool releaseAfterPress = false;
  Vec2 pressPosition{0.0f};
  EntityId pressEntity = 0;
  UiElement* pressElement = nullptr;

  // services
  std::unique_ptr<PrefsStore> prefs;
  RecordingPlatform recording;
  PlatformServices* platform;
  AudioSink* audio = nullptr;
  std::unordered_set<EntityId> playing;
  std::map<std::string, int> spawnedSounds;
  int screenWidth = 1280;
  int screenHeight = 720;
  bool neverSleep = false;

  // ---- entity bookkeeping ----

  EntityId newId() { return nextId++; }

  void registerTree(Entity& e) {
    byId[e.id()] = &e;
    livePointers.insert(&e);
    for (std::size_t i = 0; i < e.childCount(); ++i) registerTree(e.child(i));
  }

  Entity* find(EntityId id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }

  // A snapshot of the roots in scene order; entities are freed only in phases 1 and 8, so the
  // pointers stay valid for a whole phase. Walks nest (a callback may look entities up), so each
  // depth keeps its own buffer, and a steady frame allocates none.
  class RootSnapshot {
   public:
    explicit RootSnapshot(const Impl& m) : m_(m) {
      if (m_.snapshotDepth == m_.snapshots.size()) m_.snapshots.emplace_back();
      entities_ = &m_.snapshots[m_.snapshotDepth++];
      entities_->clear();
      for (const auto& r : m_.roots) entities_->push_back(r.get());
    }
    ~RootSnapshot() { --m_.snapshotDepth; }
    RootSnapshot(const RootSnapshot&) = delete;
    RootSnapshot& operator=(const RootSnapshot&) = delete;
    auto begin() const { return entities_->begin(); }
    auto end() const { return entities_->end(); }

   private:
    const Impl& m_;
    std::vector<Entity*>* entities_;
  };
  // A deque, so a deeper buffer never moves one that an outer walk is reading.
  mutable std::deque<std::vector<Entity*>> snapshots;
  mutable std::size_t snapshotDepth = 0;

  // Depth-first over live entities in scene order; fn(e, liveAt) gets the activity count at which
  // e was found live. A child is live when its parent is and its own flags say so, as long as
  // nothing has changed since the parent was found live; otherwise it is tested in full.
  template <class Fn>
  void walkLive(Entity& e, Fn& fn, std::optional<std::uint64_t> parentLiveAt) {
    const bool isLive =
        parentLiveAt == Entity::activityChanges() ? e.activeSelf() && !e.destroyPending() : live(e);
    if (!isLive) return;
    const std::uint64_t liveAt = Entity::activityChanges();
    fn(e, liveAt);
    for (std::size_t i = 0; i < e.childCount(); ++i) walkLive(e.child(i), fn, liveAt);
  }
  template <class Fn>
  void forEachLiveEntity(Fn fn) {
    auto withCount = [&](Entity& e, std::uint64_t) { fn(e); };
    for (Entity* r : RootSnapshot(*this)) walkLive(*r, withCount, std::nullopt);
  }
  template <class Fn>
  void forEachLiveComponent(Fn fn) {
    auto call = [&](Entity& e, std::uint64_t liveAt) { callComponents(e, fn, liveAt); };
    for (Entity* r : RootSnapshot(*this)) walkLive(*r, call, std::nullopt);
  }

  // ---- creation ----

  // onCreate for every component of the subtree (active or not), then its play-on-create sounds.
  void runCreation(Entity& root) {
    std::vector<Entity*> entities;
    collectSubtree(root, entities);
    for (Entity* e : entities)
      for (std::size_t i = 0; i < e->components().size(); ++i) {
        if (e->destroyPending()) break;
        e->components()[i]->onCreate();
      }
    for (Entity* e : entities) {
      if (!live(*e)) continue;
      const auto* source = e->get<AudioSource>();
      if (source && source->playOnCreate && audio && playing.insert(e->id()).second)
        audio->started(*e, *source);
    }
  }

  // ---- destruction ----

  void markPending(Entity& e) {
    e.markDestroyPending();
    for (std::size_t i = 0; i < e.childCount(); ++i) markPending(e.child(i));
  }

  void destroyNow(Entity& e) {
    std::vector<Entity*> doomed;
    collectSubtree(e, doomed);
    std::unordered_set<EntityId> ids;
    for (Entity* d : doomed) {
      const EntityId id = d->id();
      ids.insert(id);
      byId.erase(id);
      livePointers.erase(d);
      bodyPositions.erase(id);
      kept.erase(id);
      if (playing.erase(id) && audio) audio->stopped(id);
    }
    if (ids.count(pressEntity)) {
      pressEntity = 0;
      pressElement = nullptr;
    }
    std::erase_if(contacts, [&](const Pair& p) { return ids.count(p.first) || ids.count(p.second); });
    std::erase_if(tasks, [&](const Task& t) { return ids.count(t.ownerEntity) > 0; });
    std::erase_if(delayedDestroys, [&](const DelayedDestroy& d) { return ids.count(d.id) > 0; });

    if (Entity* parent = e.parent()) {
      parent->releaseChild(e);  // the returned owner frees the subtree here
      return;
    }
    for (auto* list : {&roots, &templates}) {
      auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.get() == &e; });
      if (it != list->end()) {
        std::unique_ptr<Entity> gone = std::move(*it);
        list->erase(it);
        return;
      }
    }
  }

  bool ownerAlive(EntityId owner) const {
    const Entity* e = find(owner);
    return e && !e->destroyPending();
  }

  // ---- phase 1 ----

  void switchScene() {
    if (pendingScene.empty()) return;
    const std::string name = std::exchange(pendingScene, {});
    auto it = scenes.find(name);
    if (it == scenes.end()) return;           // unregistered after the request
    const SceneBuilder builder = it->second;  // a builder may re-register scenes

    std::vector<EntityId> old;
    for (const auto& r : roots)
      if (!kept.count(r->id())) old.push_back(r->id());
    for (const auto& t : templates) old.push_back(t->id());
    for (EntityId id : old)
      if (Entity* e = find(id)) destroyNow(*e);

    activeScene = name;
    builtRoots.clear();
    building = true;
    builder(self);
    building = false;
    // Every entity of the scene exists now; creation calls go in authoring order.
    const std::vector<EntityId> built = std::exchange(builtRoots, {});
    for (EntityId id : built)
      if (Entity* e = find(id)) runCreation(*e);
  }

  // ---- phase 2 ----

  void samplePointer() {
    releaseBeforePress = pressed = releaseAfterPress = false;
    for (const PointerEvent& ev : queued) {
      switch (ev.kind) {
        case PointerEvent::Kind::Down:
          inputPosition = ev.position;
          if (!inputHeld && !pressed) {
            pressed = true;
            pressPosition = ev.position;
          }
          inputHeld = true;
          break;
        case PointerEvent::Kind::Move:
          inputPosition = ev.position;
          break;
        case PointerEvent::Kind::Up:
          if (inputHeld) (pressed ? releaseAfterPress : releaseBeforePress) = true;
          inputHeld = false;
          break;
      }
    }
    queued.clear();
    pointer.wentDown = pressed;
    pointer.wentUp = releaseBeforePress || releaseAfterPress;
    pointer.held = inputHeld;
    pointer.position = inputPosition;
  }

  // ---- phase 3 ----

  void fall(Entity& e, FallingBody& body) {
    Vec3 p = e.position();
    auto known = bodyPositions.find(e.id());
    if (known == bodyPositions.end() || known->second != p) body.velocity = 0.0f;  // moved by code
    if (p.y > body.restHeight) {
      body.atRest = false;
      body.velocity += body.gravity * dt;
      p.y -= body.velocity * dt;
      if (p.y <= body.restHeight) {
        p.y = body.restHeight;  // exactly, so snaps compare equal and nothing jitters
        body.velocity = 0.0f;
        body.atRest = true;
      }
      e.setPosition(p);
    } else {
      body.velocity = 0.0f;
      body.atRest = true;
    }
    bodyPositions[e.id()] = e.position();
  }

  void physics() {
    // One walk: a fall moves only the body's own subtree, which the walk reaches after it, so
    // every box is measured where this step leaves it.
    boxes.clear();
    forEachLiveEntity([&](Entity& e) {
      auto* body = e.get<FallingBody>();
      if (body) fall(e, *body);
      e.forEach<BoxCollider>([&](const BoxCollider& collider) {
        boxes.push_back({&e, worldBox(e, collider), body != nullptr});
      });
    });

    // Every pair with a body in it: each body's boxes against every box that is not a body's
    // or comes after it, so scenery is never tested against scenery.
    std::vector<Pair>& now = touchingNow;
    now.clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& a = boxes[i];
      if (!a.body) continue;
      for (std::size_t j = 0; j < boxes.size(); ++j) {
        const Box& b = boxes[j];
        if ((b.body && j <= i) || a.entity == b.entity) continue;
        if (touching(a.box, b.box)) now.push_back(orderedPair(a.entity->id(), b.entity->id()));
      }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());  // several boxes, one contact
    const auto had = [](const std::vector<Pair>& set, const Pair& p) {
      return std::binary_search(set.begin(), set.end(), p);
    };

    events.clear();
    const auto distance = [&](const Pair& p) {
      return glm::distance(contactCentre(*find(p.first)), contactCentre(*find(p.second)));
    };
    for (const Pair& p : now)
      events.push_back(
          {had(contacts, p) ? ContactEvent::Kind::Stay : ContactEvent::Kind::Begin, p, distance(p)});
    for (const Pair& p : contacts) {
      if (had(now, p)) continue;
      // Contacts with an entity on its way out end silently, as they do once it is gone.
      if (find(p.first)->destroyPending() || find(p.second)->destroyPending()) continue;
      events.push_back({ContactEvent::Kind::End, p, distance(p)});
    }
    contacts.swap(now);

    // Nearest contact acts last: it has the final say over where a tile ends up. Pairs are
    // unique, so the order is total and a plain sort (which needs no buffer) gives it.
    std::sort(events.begin(), events.end(), [](const ContactEvent& a, const ContactEvent& b) {
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.pair < b.pair;
    });
    for (const ContactEvent& ev : events) {
      Entity* a = find(ev.pair.first);
      Entity* b = find(ev.pair.second);
      deliverContact(ev.kind, *a, *b);
      deliverContact(ev.kind, *b, *a);
    }
  }

  static void deliverContact(ContactEvent::Kind kind, Entity& to, Entity& other) {
    callComponents(to, [&](Component& c) {
      switch (kind) {
        case ContactEvent::Kind::Begin:
          c.onContactBegin(other);
          break;
        case ContactEvent::Kind::Stay:
          c.onContactStay(other);
          break;
        case ContactEvent::Kind::End:
          c.onContactEnd(other);
          break;
      }
    });
  }

  // ---- phase 4 ----

  std::optional<CameraView> cameraView() const {
    const Camera* cam = self.mainCamera();
    if (!cam) return std::nullopt;
    return CameraView(*cam, screenWidth, screenHeight);
  }

  // The topmost UI element that takes the pointer, else the nearest collider under the ray.
  std::pair<Entity*, UiElement*> pick(Vec2 at) {
    UiElement* top = nullptr;
    forEachLiveEntity([&](Entity& e) {
      e.forEach<UiElement>([&](UiElement& ui) {
        if (ui.takesPointer() && ui.screenRect(screenWidth, screenHeight).contains(at)) top = &ui;
      });
    });
    if (top) return {&top->entity(), top};

    const std::optional<CameraView> view = cameraView();
    if (!view) return {nullptr, nullptr};
    const Vec3 origin = view->eye();
    const Vec3 dir = view->rayDirection(at);
    Entity* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    forEachLiveEntity([&](Entity& e) {
      e.forEach<BoxCollider>([&](const BoxCollider& collider) {
        if (const auto t = rayEntry(origin, dir, worldBox(e, collider)); t && *t < best) {
          best = *t;
          nearest = &e;
        }
      });
    });
    return {nearest, nullptr};
  }

  Entity* pressTarget() const { return pressEntity ? find(pressEntity) : nullptr; }

  // A pressed slider follows the pointer while its entity stays live.
  void followSlider(Entity& e, UiElement* element) const {
    if (auto* slider = dynamic_cast<Slider*>(element); slider && live(e))
      slider->value = slider->valueAt(pointer.position.x, slider->screenRect(screenWidth, screenHeight));
  }

  void press() {
    auto [entity, element] = pick(pressPosition);
    pressEntity = entity ? entity->id() : 0;
    pressElement = element;
    if (!entity) return;
    callComponents(*entity, [](Component& c) { c.onPointerPress(); });
    followSlider(*entity, element);
  }

  void drag() {
    Entity* e = pressTarget();
    if (!e || !live(*e)) return;
    callComponents(*e, [](Component& c) { c.onPointerDrag(); });
    followSlider(*e, pressElement);
  }

  void release() {
    Entity* e = pressTarget();
    UiElement* element = pressElement;
    pressEntity = 0;
    pressElement = nullptr;
    if (!e || !live(*e)) return;
    followSlider(*e, element);
    callComponents(*e, [](Component& c) { c.onPointerRelease(); });
    auto* button = dynamic_cast<Button*>(element);
    if (button && live(*e) && button->interactable && button->onClick &&
        button->screenRect(screenWidth, screenHeight).contains(pointer.position)) {
      const std::function<void()> handler = button->onClick;  // the handler may rebind it
      handler();
    }
  }

  void pointerCalls() {
    if (releaseBeforePress) release();
    if (pressed) {
      press();
      if (releaseAfterPress) release();
    } else if (pointer.held && pressEntity) {
      drag();
    }
  }

  // ---- phase 6 ----

  void runDueTasks() {
    const std::uint64_t armedBefore = taskSerial;  // anything armed from here on waits a frame
    std::vector<Task>& due = dueTasks;
    due.clear();
    for (auto it = tasks.begin(); it != tasks.end();) {
      if (it->serial < armedBefore && it->due <= time + kTimeEpsilon) {
        due.push_back(std::move(*it));
        it = tasks.erase(it);
      } else {
        ++it;
      }
    }
    // Serials are unique, so the order is total: a plain sort needs no buffer.
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
      return a.due != b.due ? a.due < b.due : a.serial < b.serial;
    });
    for (Task& task : due) {
      if (!ownerAlive(task.ownerEntity)) continue;  // an earlier task destroyed it
      if (task.routine.valid()) {
        const float wait = task.routine.resume();
        if (task.routine.done()) continue;
        task.due = time + static_cast<double>(wait);
        task.serial = taskSerial++;
        tasks.push_back(std::move(task));
      } else {
        task.call();
      }
    }
    due.clear();  // routines and handlers that are done go now, not in some later frame
  }

  // ---- phase 8 ----

  void endOfFrame() {
    std::vector<EntityId>& due = dueDestroys;
    due.clear();
    due.swap(pendingDestroy);
    for (auto it = delayedDestroys.begin(); it != delayedDestroys.end();) {
      if (time + kTimeEpsilon >= it->due) {
        due.push_back(it->id);
        it = delayedDestroys.erase(it);
      } else {
        ++it;
      }
    }
    for (EntityId id : due)
      if (Entity* e = find(id)) destroyNow(*e);
    prefs->flush();
  }
};

// ---- World ------------------------------------------------------------------------------------

World::World() : impl_(std::make_unique<Impl>(*this)) {}

World::~World() {
  // Values set since the last frame (a script's set-int before it ends) would be lost otherwise.
  impl_->prefs->flush();
  // Routine frames and handlers may refer to components: drop them before the entities.
  impl_->tasks.clear();
  impl_->roots.clear();
  impl_->templates.clear();
}

void World::step(float dt) {
  Impl& m = *impl_;
  // 1. scene switch
  m.switchScene();
  // 2. time and pointer sampling
  m.dt = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  m.time += static_cast<double>(m.dt);
  ++m.frame;
  m.samplePointer();
  // 3. physics
  m.physics();
  // 4. pointer calls
  m.pointerCalls();
  // 5. per-frame calls
  m.forEachLiveComponent([](Component& c) { c.update(); });
  // 6. routines and delayed calls
  m.runDueTasks();
  // 7. late per-frame calls
  m.forEachLiveComponent([](Component& c) { c.lateUpdate(); });
  // 8. end of frame
  m.endOfFrame();
}

void World::registerScene(std::string name, SceneBuilder builder) {
  impl_->scenes[std::move(name)] = std::move(builder);
}

bool World::hasScene(std::string_view name) const {
  return impl_->scenes.find(name) != impl_->scenes.end();
}

void World::setPrefs(std::unique_ptr<PrefsStore> store) {
  impl_->prefs->flush();  // the outgoing store keeps what was set since the last frame
  impl_->prefs = store ? std::move(store) : std::make_unique<MemoryPrefs>();
}

void World::setPlatform(PlatformServices* services) {
  impl_->platform = services ? services : &impl_->recording;
}

void World::setAudioSink(AudioSink* sink) {
  impl_->audio = sink;
}

void World::setScreenSize(int width, int height) {
  impl_->screenWidth = std::max(width, 1);
  impl_->screenHeight = std::max(height, 1);
}

void World::pointerDown(Vec2 position) {
  impl_->queued.push_back({Impl::PointerEvent::Kind::Down, position});
}
void World::pointerMove(Vec2 position) {
  impl_->queued.push_back({Impl::PointerEvent::Kind::Move, position});
}
void World::pointerUp() {
  impl_->queued.push_back({Impl::PointerEvent::Kind::Up, Vec2(0.0f)});
}

const std::vector<std::unique_ptr<Entity>>& World::roots() const {
  return impl_->roots;
}
const std::string& World::pendingScene() const {
  return impl_->pendingScene;
}

const Camera* World::mainCamera() const {
  // findComponent<Camera>() without casting every component: each drag frame asks for it.
  const Camera* found = nullptr;
  const auto walk = [&](const auto& self, const Entity& e) -> void {
    if (!e.activeSelf()) return;
    if ((found = e.get<Camera>())) return;
    for (std::size_t i = 0; i < e.childCount() && !found; ++i) self(self, e.child(i));
  };
  for (const auto& r : impl_->roots) {
    walk(walk, *r);
    if (found) break;
  }
  return found;
}

const std::map<std::string, int>& World::spawnedSounds() const {
  return impl_->spawnedSounds;
}
PrefsStore& World::prefsStore() {
  return *impl_->prefs;
}
RecordingPlatform& World::recordingPlatform() {
  return impl_->recording;
}
bool World::keptAcrossLoads(const Entity& root) const {
  return impl_->kept.count(root.id()) > 0;
}

void World::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    std::cerr << "tessarin: no scene named \"" << name << "\"; load ignored\n";
    return;
  }
  impl_->pendingScene = std::string(name);
}

bool World::loadPending() const {
  return !impl_->pendingScene.empty();
}

const std::string& World::activeSceneName() const {
  return impl_->activeScene;
}

void World::keepAcrossLoads(Entity& root) {
  Impl& m = *impl_;
  if (root.parent()) {
    std::cerr << "tessarin: only a root entity can outlive loads (\"" << root.name() << "\" ignored)\n";
    return;
  }
  if (m.kept.count(root.id())) return;
  auto it = std::find_if(m.roots.begin(), m.roots.end(), [&](const auto& r) { return r.get() == &root; });
  if (it == m.roots.end()) return;  // a template
  std::unique_ptr<Entity> owned = std::move(*it);
  m.roots.erase(it);
  // Kept roots lead the scene order, in the order they were kept.
  m.roots.insert(m.roots.begin() + static_cast<std::ptrdiff_t>(m.kept.size()), std::move(owned));
  m.kept.insert(root.id());
}

std::vector<Entity*> World::findWithTag(std::string_view tag) const {
  std::vector<Entity*> out;
  const auto walk = [&](const auto& self, Entity& e) -> void {
    if (!e.activeSelf()) return;
    if (e.tag() == tag) out.push_back(&e);
    for (std::size_t i = 0; i < e.childCount(); ++i) self(self, e.child(i));
  };
  for (Entity* r : Impl::RootSnapshot(*impl_)) walk(walk, *r);
  return out;
}

Entity* World::findByPath(std::string_view path) const {
  Entity* current = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (!current) {
      for (const auto& r : impl_->roots)
        if (r->name() == part) {
          current = r.get();
          break;
        }
    } else {
      current = current->findChild(part);
    }
    if (!current) return nullptr;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

void World::visitComponents(const std::function<bool(Component&)>& visit, bool activeOnly) const {
  // A generic lambda rather than a std::function: the walk runs for every camera conversion of a
  // drag, and a std::function this size would allocate each time.
  const auto walk = [&](const auto& self, Entity& e) -> bool {
    if (activeOnly && !e.activeSelf()) return true;
    for (std::size_t i = 0; i < e.components().size(); ++i)
      if (!visit(*e.components()[i])) return false;
    for (std::size_t i = 0; i < e.childCount(); ++i)
      if (!self(self, e.child(i))) return false;
    return true;
  };
  for (Entity* r : Impl::RootSnapshot(*impl_))
    if (!walk(walk, *r)) return;
}

Entity* World::resolve(EntityId id) const {
  return impl_->find(id);
}

Entity& World::createEntity(std::string name, Entity* parent) {
  Impl& m = *impl_;
  auto owned = std::make_unique<Entity>(*this, m.newId(), std::move(name));
  Entity& e = *owned;
  m.registerTree(e);
  if (parent) {
    parent->adoptChild(std::move(owned));
  } else {
    m.roots.push_back(std::move(owned));
    if (m.building) m.builtRoots.push_back(e.id());
  }
  return e;
}

Entity& World::createTemplate(std::string name) {
  Impl& m = *impl_;
  m.templates.push_back(std::make_unique<Entity>(*this, m.newId(), std::move(name)));
  Entity& e = *m.templates.back();
  m.registerTree(e);
  return e;
}

Entity& World::spawn(const Entity& templ, const Vec3& position, const Quat& rotation) {
  Impl& m = *impl_;
  std::unique_ptr<Entity> copy = templ.cloneTree([&m] { return m.newId(); });
  copy->setLocalPosition(position);
  copy->setLocalRotation(rotation);
  Entity& e = *copy;
  m.registerTree(e);
  m.roots.push_back(std::move(copy));

  std::vector<Entity*> entities;
  collectSubtree(e, entities);
  for (const Entity* x : entities)
    if (const auto* source = x->get<AudioSource>()) ++m.spawnedSounds[source->clip];

  // While a scene is being built the copy waits for the scene's creation calls, like any entity.
  if (m.building)
    m.builtRoots.push_back(e.id());
  else
    m.runCreation(e);
  return e;
}

void World::destroy(Entity* entity, float delaySeconds) {
  Impl& m = *impl_;
  if (!entity || !m.livePointers.count(entity)) return;  // null, or already gone
  if (delaySeconds > 0.0f) {
    m.delayedDestroys.push_back({entity->id(), m.time + static_cast<double>(delaySeconds)});
    return;
  }
  if (entity->destroyPending()) return;
  m.markPending(*entity);
  m.pendingDestroy.push_back(entity->id());
}

double World::time() const {
  return impl_->time;
}
float World::deltaTime() const {
  return impl_->dt;
}
std::uint64_t World::frame() const {
  return impl_->frame;
}

void World::startRoutine(Component& owner, Routine routine) {
  Impl& m = *impl_;
  const EntityId ownerId = owner.entity().id();
  if (!routine.valid() || routine.done() || !m.ownerAlive(ownerId)) return;
  const float wait = routine.resume();
  if (routine.done()) return;
  m.tasks.push_back({m.time + static_cast<double>(wait), m.taskSerial++, ownerId, std::move(routine), {}});
}

void World::invoke(Component& owner, float delaySeconds, std::function<void()> call) {
  Impl& m = *impl_;
  const EntityId ownerId = owner.entity().id();
  if (!call || !m.ownerAlive(ownerId)) return;
  m.tasks.push_back(
      {m.time + static_cast<double>(delaySeconds), m.taskSerial++, ownerId, Routine(), std::move(call)});
}

const PointerState& World::pointer() const {
  return impl_->pointer;
}

Vec3 World::worldToScreen(const Vec3& world) const {
  const auto view = impl_->cameraView();
  return view ? view->toScreen(world) : world;
}

Vec3 World::screenToWorld(const Vec3& screen) const {
  const auto view = impl_->cameraView();
  return view ? view->toWorld(screen) : screen;
}

int World::screenWidth() const {
  return impl_->screenWidth;
}
int World::screenHeight() const {
  return impl_->screenHeight;
}
void World::setNeverSleep(bool on) {
  impl_->neverSleep = on;
}
bool World::neverSleep() const {
  return impl_->neverSleep;
}
Prefs& World::prefs() {
  return *impl_->prefs;
}
PlatformServices& World::platform() {
  return *impl_->platform;
}

}  // namespace tess::engine

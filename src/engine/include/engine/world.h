#pragma once
// The engine runtime: owns the entity tree and runs one frame at a time.
//
// One frame, World::step(dt):
//   1. Scene switch (a load requested during the previous frame): old scene entities that do not
//      outlive loads are destroyed with their templates, routines and delayed calls; the new scene
//      is built; then the creation call of every component of the new scene runs in authoring
//      order, active or not, once all of its entities exist (so onCreate can look up the one
//      component of a type). A load requested in frame f runs f's remaining phases first.
//   2. Time advances by dt and the frame counter by one; the pointer input queued since the last
//      step is sampled (went down, went up, held, position).
//   3. Physics: falling bodies fall; contacts between active box colliders are recomputed from live
//      positions; begin / continue / end calls go to both entities' components.
//   4. Pointer: press, drag, release calls; buttons and sliders.
//   5. Per-frame calls (update) of all active components.
//   6. Routines and delayed calls whose time has come, in order of due time (ties in start order).
//      One that is started or re-armed during this phase waits for the next frame at the earliest.
//   7. Late per-frame calls (lateUpdate) of all active components.
//   8. End of frame: due destructions; the preferences store is flushed (it writes only if
//      something changed). A store is also flushed when it is replaced and when the world goes,
//      so values set between steps are not lost.
//
// Scene order, used by every phase: roots kept across loads first, then the scene's roots in
// creation order, each depth-first in authoring order. Inactive subtrees and entities pending
// destruction are skipped. Phases walk a snapshot of the roots and index children and components
// afresh, so callbacks may spawn (the copy joins from the next phase), destroy (deferred),
// activate, deactivate or request loads; an entity a callback deactivates or destroys gets no
// further calls in that phase. Lookups (findWithTag, findComponent, visitComponents) still see
// entities pending destruction until the frame ends.
//
// Entities made with createEntity outside a scene build get no creation call; spawn is the way to
// add live entities at run time.
//
// Physics rules, chosen for a board game rather than a simulation:
//   - A box's world AABB is the entity's world position + center, sized size * lossyScale;
//     rotation is ignored.
//   - Two boxes touch only when they overlap by more than 1e-4 on every axis, so neighbours that
//     sit edge to edge never touch.
//   - Only pairs where at least one entity carries a FallingBody are tested: static scenery never
//     contacts itself.
//   - Contacts are per entity pair. All events of a step are delivered in order of decreasing
//     distance between the two box centres (ties by entity ids), so the nearest contact acts
//     last; each event goes to the lower-id entity's components, then the other's.
//   - A contact with an entity that is destroyed or marked for destruction ends silently (no
//     calls to either side). A contact that ends because one side went inactive calls only
//     the side that is still active.
//   - A FallingBody that code moved since the last step restarts from rest velocity; above its
//     rest height it falls under gravity and is clamped exactly at it. At or below the rest
//     height it does not move.
//
// Pointer rules: a press goes to the topmost UiElement under the pointer whose takesPointer() is
// true (later in scene order is on top), else to the nearest active box collider hit by the main
// camera's ray. The pressed entity's components get onPointerPress in the press frame, then
// onPointerDrag in every later frame while held, then one onPointerRelease in the frame it goes
// up. A Button fires onClick on release when it took the press, the pointer is over it and it is
// active and interactable. A pressed Slider follows the pointer x in the press frame and every
// later frame up to and including the release frame.
//
// Routines and delayed calls belong to a component and are dropped unrun once its entity is
// destroyed or marked for destruction (or its scene unloaded); deactivation does not stop them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::engine {

class PrefsStore;         // engine/prefs_store.h
class RecordingPlatform;  // engine/recording.h

// Receives the audio sources that start and stop playing; the desktop mixes them, tests record.
// started: an entity with an AudioSource whose playOnCreate is set was created or spawned
// (reported after its creation calls, when it is active). stopped: such an entity was destroyed.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void started(const Entity& entity, const AudioSource& source) = 0;
  virtual void stopped(EntityId entity) = 0;
};

using SceneBuilder = std::function<void(Engine&)>;

class World final : public Engine {
 public:
  World();
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- hosting ----
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  void setPrefs(std::unique_ptr<PrefsStore> store);  // null restores an empty memory store
  void setPlatform(PlatformServices* services);      // null restores the recording default
  void setAudioSink(AudioSink* sink);                // null: sounds go nowhere
  void setScreenSize(int width, int height);
  // Pointer input for the next step (the backend or a script feeds it).
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp();
  void step(float dt);

  // ---- inspection (runner, renderer, tests) ----
  const std::vector<std::unique_ptr<Entity>>& roots() const;
  const std::string& pendingScene() const;  // empty when no load is requested
  const Camera* mainCamera() const;
  // One-shot copies spawned so far, by the clip of their audio source.
  const std::map<std::string, int>& spawnedSounds() const;
  PrefsStore& prefsStore();
  RecordingPlatform& recordingPlatform();  // the default platform, used unless setPlatform says otherwise
  bool keptAcrossLoads(const Entity& root) const;

  // ---- Engine ----
  void loadScene(std::string_view name) override;
  bool loadPending() const override;
  const std::string& activeSceneName() const override;
  void keepAcrossLoads(Entity& root) override;
  std::vector<Entity*> findWithTag(std::string_view tag) const override;
  Entity* findByPath(std::string_view path) const override;
  void visitComponents(const std::function<bool(Component&)>& visit, bool activeOnly) const override;
  Entity* resolve(EntityId id) const override;
  Entity& createEntity(std::string name, Entity* parent = nullptr) override;
  Entity& createTemplate(std::string name) override;
  Entity& spawn(const Entity& templ, const Vec3& position, const Quat& rotation) override;
  // Holders of spawned copies should keep the id and resolve() it: a destroyed entity's memory may
  // be reused by a later one.
  void destroy(Entity* entity, float delaySeconds = 0.0f) override;
  double time() const override;
  float deltaTime() const override;
  std::uint64_t frame() const override;  // the current step, counting from 1 (0 before the first)
  void startRoutine(Component& owner, Routine routine) override;
  void invoke(Component& owner, float delaySeconds, std::function<void()> call) override;
  const PointerState& pointer() const override;
  // Without an active camera both conversions return their input unchanged.
  Vec3 worldToScreen(const Vec3& world) const override;
  Vec3 screenToWorld(const Vec3& screen) const override;
  int screenWidth() const override;
  int screenHeight() const override;
  void setNeverSleep(bool on) override;
  bool neverSleep() const override;
  Prefs& prefs() override;
  PlatformServices& platform() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tess::engine

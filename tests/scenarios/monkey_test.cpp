// The monkey: a seeded headless soak of the whole game. It presses, moves, releases and clicks
// whatever is shown, drags tiles home, onto the wrong cells and off the screen, resizes the
// screen and varies the frame time, through every scene, and checks after every frame that
//   - no tile leaves the board for good (off the board area, or not a finite position, while no
//     press holds it);
//   - a level completes only when its arrangement is right: every tile the rule covers on a slot
//     whose home tile shows the same face;
//   - the store only ever holds keys and values the game writes;
//   - every scene but the intro and the main menu shows a way back (an interactable BACK on the
//     screen) once it has settled.
// TESS_MONKEY_FRAMES and TESS_MONKEY_SEED make a longer or a different run (docs/hardening.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/game.h"
#include "content/menu_scenes.h"
#include "engine/prefs_store.h"
#include "engine/world.h"
#include "packs/packs.h"
#include "play/level_controller.h"
#include "play/tile.h"

namespace tess {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLostFrames = 3;          // a tile off the board is sent back at once
constexpr double kSettleSeconds = 4.0;  // menus reveal their buttons within this
constexpr std::size_t kHistory = 24;    // actions kept to explain a fault

int envOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string str(Vec2 v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ")";
  return s.str();
}

// Every value the game writes: volumes in [0, 1], "FirstTime" 1, a pack's current level within
// the pack and its unlock flags 1 for its levels (Normal also stores the key of its level 21).
class StoredValues {
 public:
  StoredValues() {
    ints_["FirstTime"] = {1, 1};
    for (packs::Pack pack : packs::kPacks) {
      const packs::PackInfo& info = packs::packInfo(pack);
      ints_[info.levelKey] = {1, info.levelCount};
      const int last = info.levelCount + (info.lastLevelStoresOwnKey ? 0 : 1);
      for (int n = 1; n <= last; ++n) ints_[info.unlockKey(n)] = {1, 1};
    }
  }

  // The first stored value the game never writes, or empty.
  std::string bad(const Prefs& prefs) const {
    std::string out;
    prefs.forEachFloat([&](const std::string& key, float v) {
      if (out.empty() && !((key == "Music" || key == "Sound") && v >= 0.0f && v <= 1.0f))
        out = "float " + key + " = " + std::to_string(v);
    });
    prefs.forEachInt([&](const std::string& key, int v) {
      const auto it = ints_.find(key);
      if (out.empty() && (it == ints_.end() || v < it->second.first || v > it->second.second))
        out = "int " + key + " = " + std::to_string(v);
    });
    return out;
  }

 private:
  std::map<std::string, std::pair<int, int>, std::less<>> ints_;
};

class Monkey {
 public:
  Monkey(engine::World& world, unsigned seed) : world_(world), random_(seed) {
    scenes_ = {std::string(content::kIntroScene), "MainMenu", "LevelPacks"};
    for (packs::Pack pack : packs::kPacks) {
      scenes_.push_back(packs::packInfo(pack).selectScene);
      scenes_.push_back(packs::packInfo(pack).gameplayScene);
    }
  }

  // Plays until `frames` have run or an invariant breaks; returns the fault, or empty. The run is
  // cut into one leg per scene, and a leg that does not find its scene by hand jumps there, so a
  // short run still goes through every scene.
  std::string run(int frames) {
    world_.loadScene(content::kIntroScene);
    step(kFrame);
    const std::uint64_t leg = static_cast<std::uint64_t>(frames) / scenes_.size() + 1;
    while (fault_.empty() && world_.frame() < static_cast<std::uint64_t>(frames)) {
      const std::string& due = scenes_[std::min<std::size_t>(world_.frame() / leg, scenes_.size() - 1)];
      if (!visited_.count(due)) jump(due);
      act();
    }
    return fault_.empty() ? fault_ : explain();
  }

  std::vector<std::string> unvisited() const {
    std::vector<std::string> out;
    for (const auto& s : scenes_)
      if (!visited_.count(s)) out.push_back(s);
    return out;
  }
  int completions() const { return completions_; }

 private:
  // ---- what is shown ----
  template <class T>
  std::vector<T*> shown() const {
    std::vector<T*> out;
    world_.visitComponents(
        [&](Component& c) {
          if (auto* t = dynamic_cast<T*>(&c); t && c.entity().activeInHierarchy()) out.push_back(t);
          return true;
        },
        true);
    return out;
  }

  play::LevelController* controller() const {
    auto all = shown<play::LevelController>();
    return all.empty() ? nullptr : all.front();
  }

  const play::LevelObjectSet* level() const {
    const play::LevelController* c = controller();
    return c ? c->currentSet() : nullptr;
  }

  Vec2 screen() const {
    return {static_cast<float>(world_.screenWidth()), static_cast<float>(world_.screenHeight())};
  }

  Vec2 onScreen(Vec3 world) const {
    const Vec3 s = world_.worldToScreen(world);
    return {s.x, s.y};
  }

  // ---- frames and invariants ----
  float frameTime() {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random_);
    if (roll < 90) return kFrame;
    if (roll < 95) return 0.1f;  // the desktop's longest step
    return std::uniform_real_distribution<float>(0.0005f, 0.1f)(random_);
  }

  void step(float dt) {
    if (!fault_.empty()) return;
    world_.step(dt);
    check();
  }

  void frames(int n) {
    for (int i = 0; i < n && fault_.empty(); ++i) step(frameTime());
  }

  void fail(const std::string& what) {
    if (fault_.empty()) fault_ = "frame " + std::to_string(world_.frame()) + " in " + scene_ + ": " + what;
  }

  void check() {
    const std::string& now = world_.activeSceneName();
    if (now != scene_) {
      scene_ = now;
      sceneStart_ = world_.time();
      visited_.insert(now);
      lost_.clear();
      wasComplete_ = false;
    }
    if (const std::string bad = stored_.bad(world_.prefs()); !bad.empty())
      return fail("the store holds " + bad + ", which the game never writes");
    checkWayBack();
    checkTiles();
    checkCompletion();
  }

  void checkWayBack() {
    if (scene_ == content::kIntroScene || scene_ == "MainMenu") return;
    if (world_.time() - sceneStart_ < kSettleSeconds) return;
    const Vec2 size = screen();
    for (const Button* b : shown<Button>()) {
      if (b->entity().name() != "BACK" || !b->interactable) continue;
      const ScreenRect r = b->screenRect(world_.screenWidth(), world_.screenHeight());
      if (r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y) return;
    }
    fail("no interactable BACK on the screen");
  }

  void checkTiles() {
    const play::LevelObjectSet* set = level();
    if (!set) return;
    const bool held = world_.pointer().held;
    for (const Entity* tile : set->MovebleObject) {
      if (!tile) continue;
      const Vec3 p = tile->position();
      const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
      const bool onBoard = finite && p.x >= play::kAreaMinX && p.x <= play::kAreaMaxX &&
                           p.z >= play::kAreaMinZ && p.z <= play::kAreaMaxZ && p.y > -1.0f && p.y < 2.0f;
      int& lost = lost_[tile];
      lost = onBoard || held ? 0 : lost + 1;
      if (lost > kLostFrames) {
        std::ostringstream s;
        s << "tile " << tile->name() << " lost at (" << p.x << ", " << p.y << ", " << p.z << ")";
        return fail(s.str());
      }
    }
  }

  static std::string face(const Entity* tile) {
    if (!tile || tile->childCount() == 0) return {};
    const FaceText* text = tile->child(0).get<FaceText>();
    return text ? text->text : std::string();
  }

  void checkCompletion() {
    const play::LevelController* c = controller();
    const bool complete = c && c->LevelComplete;
    if (complete && !wasComplete_) {
      ++completions_;
      const play::LevelObjectSet* set = c->currentSet();
      const rules::LevelRow* row = c->pack().row(c->storedLevel());
      if (set && row) {
        std::size_t covered = set->MovebleObject.size();
        if (row->isSlotRule()) covered = std::min(covered, static_cast<std::size_t>(row->tiles));
        for (std::size_t i = 0; i < covered; ++i) {
          const Entity* tile = set->MovebleObject[i];
          bool home = false;
          for (std::size_t j = 0; tile && j < set->BlankObject.size() && j < set->MovebleObject.size(); ++j) {
            const Entity* slot = set->BlankObject[j];
            if (!slot) continue;
            const Vec3 d = tile->position() - slot->position();
            if (std::fabs(d.x) < 1e-3f && std::fabs(d.z) < 1e-3f && face(set->MovebleObject[j]) == face(tile))
              home = true;
          }
          if (!home)
            return fail("level " + std::to_string(c->storedLevel()) + " completed with tile " +
                        std::to_string(i) + " (\"" + face(tile) + "\") on no slot of its face");
        }
      }
    }
    wasComplete_ = complete;
  }

  // ---- actions ----
  void note(std::string what) {
    history_.push_back("frame " + std::to_string(world_.frame()) + " " + scene_ + ": " + what);
    if (history_.size() > kHistory) history_.pop_front();
  }

  std::string explain() const {
    std::string out = fault_ + "\nlast actions:";
    for (const auto& h : history_) out += "\n  " + h;
    return out;
  }

  Vec2 pointIn(const ScreenRect& r) {
    std::uniform_real_distribution<float> t(0.0f, 1.0f);
    return {r.min.x + t(random_) * (r.max.x - r.min.x), r.min.y + t(random_) * (r.max.y - r.min.y)};
  }

  // Anywhere, mostly on the screen, sometimes far off it.
  Vec2 anyPoint() {
    const Vec2 size = screen();
    if (std::uniform_int_distribution<int>(0, 9)(random_) == 0) {
      std::uniform_real_distribution<float> far(-1e6f, 1e6f);
      return {far(random_), far(random_)};
    }
    std::uniform_real_distribution<float> x(-0.5f * size.x, 1.5f * size.x), y(-0.5f * size.y, 1.5f * size.y);
    return {x(random_), y(random_)};
  }

  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  // On a board the hand mostly plays; elsewhere it mostly clicks.
  void act() {
    const play::LevelObjectSet* set = level();
    const bool board = set && !set->MovebleObject.empty();
    const int roll = between(0, 99);
    if (roll < (board ? 12 : 45))
      clickSomething();
    else if (roll < (board ? 45 : 55))
      dragATile();
    else if (roll < (board ? 75 : 60))
      solveALevel();
    else if (roll < (board ? 77 : 70))
      slideSomething();
    else if (roll < 86)
      pointerNoise();
    else if (roll < 97)
      idle();
    else
      resize();
  }

  // Mostly what can be used, sometimes anything that takes a press (a locked level, a panel).
  void clickSomething() {
    const bool usable = between(0, 4) != 0;
    std::vector<UiElement*> targets;
    for (UiElement* e : shown<UiElement>()) {
      const auto* button = dynamic_cast<const Button*>(e);
      if (e->takesPointer() && (!usable || !button || button->interactable)) targets.push_back(e);
    }
    if (targets.empty()) return idle();
    UiElement* e = targets[static_cast<std::size_t>(between(0, static_cast<int>(targets.size()) - 1))];
    const Vec2 at = pointIn(e->screenRect(world_.screenWidth(), world_.screenHeight()));
    note("click " + e->entity().name() + " at " + str(at));
    world_.pointerDown(at);
    frames(between(1, 3));
    world_.pointerUp();
    frames(between(1, 4));
  }

  void slideSomething() {
    auto sliders = shown<Slider>();
    if (sliders.empty()) return pointerNoise();
    Slider* s = sliders[static_cast<std::size_t>(between(0, static_cast<int>(sliders.size()) - 1))];
    const ScreenRect r = s->screenRect(world_.screenWidth(), world_.screenHeight());
    const Vec2 at = pointIn(r);
    note("slide " + s->entity().name() + " from " + str(at));
    world_.pointerDown(at);
    frames(1);
    for (int i = between(0, 6); i > 0; --i) {
      world_.pointerMove(anyPoint());
      frames(1);
    }
    world_.pointerUp();
    frames(1);
  }

  // Presses on a tile and carries it home, onto another cell, or anywhere.
  void dragATile() {
    const play::LevelObjectSet* set = level();
    if (!set || set->MovebleObject.empty()) return clickSomething();
    const std::size_t i =
        static_cast<std::size_t>(between(0, static_cast<int>(set->MovebleObject.size()) - 1));
    std::vector<const Entity*> cells;
    for (const Entity* e : set->BlankObject) cells.push_back(e);
    for (const Entity* e : set->DummyObject) cells.push_back(e);
    const Entity* target = nullptr;
    const int aim = between(0, 9);
    if (aim < 4 && i < set->BlankObject.size())
      target = set->BlankObject[i];
    else if (aim < 7 && !cells.empty())
      target = cells[static_cast<std::size_t>(between(0, static_cast<int>(cells.size()) - 1))];
    carry(i, target, between(1, 40));
  }

  // Carries the level's tiles home in a random order, now and then onto a wrong slot, so that
  // levels of every size get completed (and the completion check gets something to judge).
  void solveALevel() {
    const play::LevelObjectSet* set = level();
    if (!set || set->MovebleObject.empty()) return dragATile();
    // By id, never by pointer: RETRY builds the scene anew, and a new controller may sit where
    // the old one was.
    const EntityId owner = controller()->entity().id();
    const int levelNo = controller()->storedLevel();
    std::vector<std::size_t> order(std::min(set->MovebleObject.size(), set->BlankObject.size()));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random_);
    note("solve level " + std::to_string(levelNo));
    for (std::size_t i : order) {
      const Entity* e = world_.resolve(owner);
      const play::LevelController* c = e ? e->get<play::LevelController>() : nullptr;
      if (!fault_.empty() || !c || c->storedLevel() != levelNo || c->LevelComplete) return;
      set = c->currentSet();
      const Entity* target = set->BlankObject[i];
      if (between(0, 9) == 0)
        target = set->BlankObject[static_cast<std::size_t>(between(0, static_cast<int>(order.size()) - 1))];
      carry(i, target, 15);
    }
  }

  // A carry steers the way a player's hand does: aim where the tile would be under the pointer's
  // 15 % lift, then correct by what the tile did. Without a target it wanders anywhere.
  void carry(std::size_t i, const Entity* target, int settleFrames) {
    const Entity* tile = level()->MovebleObject[i];
    if (!tile) return idle();
    Vec2 pointer = onScreen(tile->position());
    note("drag tile " + std::to_string(i) + (target ? " to " + target->name() : std::string(" anywhere")) +
         " from " + str(pointer));
    // Held by id: a press may land on a button that changes the scene under the tile.
    const EntityId tileId = tile->id();
    const std::optional<EntityId> targetId = target ? std::optional(target->id()) : std::nullopt;
    world_.pointerDown(pointer);
    frames(1);
    if (targetId) {
      const float lift = static_cast<float>(world_.screenHeight() * 15 / 100);
      for (int pass = 0; pass < 5 && fault_.empty(); ++pass) {
        tile = world_.resolve(tileId);
        target = world_.resolve(*targetId);
        if (!tile || !target) break;
        const Vec3 want{target->position().x, tile->position().y, target->position().z};
        pointer = pass == 0 ? onScreen(target->position()) - Vec2(0.0f, lift)
                            : pointer + onScreen(want) - onScreen(tile->position());
        world_.pointerMove(pointer);
        frames(between(1, 3));
      }
    } else {
      for (int moves = between(1, 12); moves > 0 && fault_.empty(); --moves) {
        world_.pointerMove(anyPoint());
        frames(1);
      }
    }
    world_.pointerUp();
    frames(settleFrames);
  }

  void pointerNoise() {
    const int kind = between(0, 3);
    const Vec2 at = anyPoint();
    note("pointer noise " + std::to_string(kind) + " at " + str(at));
    if (kind == 0) {
      world_.pointerDown(at);
    } else if (kind == 1) {
      world_.pointerMove(at);
    } else if (kind == 2) {
      world_.pointerUp();
    } else {  // down and up in one frame
      world_.pointerDown(at);
      world_.pointerUp();
    }
    frames(between(1, 5));
  }

  // As the menus go there: a gameplay scene opens on one of the pack's open levels.
  void jump(const std::string& scene) {
    std::string what = "jump to " + scene;
    if (const packs::PackInfo* pack = packs::packByScene(scene)) {
      std::vector<int> open;
      for (int n = 1; n <= pack->levelCount; ++n)
        if (world_.prefs().getInt(pack->unlockKey(n)) == 1) open.push_back(n);
      const int n =
          open.empty() ? 1 : open[static_cast<std::size_t>(between(0, static_cast<int>(open.size()) - 1))];
      world_.prefs().setInt(pack->unlockKey(1), 1);
      world_.prefs().setInt(pack->levelKey, n);
      what += " level " + std::to_string(n);
    }
    note(what);
    world_.pointerUp();
    world_.loadScene(scene);
    frames(1);
  }

  void idle() {
    const int n = between(1, 90);
    note("idle " + std::to_string(n));
    frames(n);
  }

  void resize() {
    static constexpr int kSizes[][2] = {{1280, 720}, {1920, 1080}, {800, 600}, {1024, 768}};
    const auto& s = kSizes[between(0, 3)];
    note("screen " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
    world_.setScreenSize(s[0], s[1]);
    frames(1);
  }

  engine::World& world_;
  std::mt19937 random_;
  StoredValues stored_;
  std::vector<std::string> scenes_;
  std::set<std::string> visited_;
  std::string scene_;
  double sceneStart_ = 0.0;
  std::map<const Entity*, int> lost_;
  bool wasComplete_ = false;
  int completions_ = 0;
  std::string fault_;
  std::deque<std::string> history_;
};

void play(unsigned seedOffset, const std::function<void(Prefs&)>& store) {
  const int frames = envOr("TESS_MONKEY_FRAMES", 8000);
  const unsigned seed = static_cast<unsigned>(envOr("TESS_MONKEY_SEED", 1)) + seedOffset;
  engine::World world;
  content::registerGameScenes(world);
  store(world.prefs());
  Monkey monkey(world, seed);
  const std::string fault = monkey.run(frames);
  if (!fault.empty()) ADD_FAILURE() << "seed " << seed << ": " << fault;
  std::cout << world.frame() << " frames of seed " << seed << ", " << monkey.completions()
            << " levels completed\n";
  if (fault.empty()) {
    EXPECT_EQ(monkey.unvisited(), std::vector<std::string>{}) << "scenes the monkey never reached";
  }
}

TEST(Monkey, AFreshInstallHoldsEveryInvariant) {
  play(0, [](Prefs&) {});
}

// Every level open, so the monkey ranges over boards of every size.
TEST(Monkey, APlayedThroughGameHoldsEveryInvariant) {
  play(1000, [](Prefs& prefs) {
    prefs.setInt("FirstTime", 1);
    prefs.setFloat("Music", 0.5f);
    prefs.setFloat("Sound", 0.5f);
    for (packs::Pack pack : packs::kPacks)
      for (int n = 1; n <= packs::packInfo(pack).levelCount; ++n)
        prefs.setInt(packs::packInfo(pack).unlockKey(n), 1);
  });
}

}  // namespace
}  // namespace tess

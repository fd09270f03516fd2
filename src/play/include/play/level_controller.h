#pragma once
// The frame shared by the three level controllers (BeginnerLevelManager, EasyLevelManager,
// NormalLevelManager): level text, pointer-held flag, level roots, the late rule dispatch, the
// shared rule steps and the level-end buttons. Each pack gives it its constants and rule table.
//
// The rules themselves live in the rule libraries and are registered into a controller's table
// (play knows nothing of them), so the arrows point one way: rules -> play -> platform.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packs/packs.h"
#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::play {

// The four entity arrays of one level, addressed by name ("Level_3", "Level_2_2").
struct LevelObjectSet {
  std::vector<Entity*> StaticObject;   // fixed tiles
  std::vector<Entity*> DummyObject;    // tray cells
  std::vector<Entity*> BlankObject;    // slots; slot i is the home of movable tile i
  std::vector<Entity*> MovebleObject;  // movable tiles
  // Equation levels: the five cells of each equation Equ_<L>_<k>, k from 1, in the rule's order.
  std::vector<std::array<Entity*, 5>> Equ;
};

// Whether movable tile `tile` lies on slot `slot` (position equality). An index the arrays do not
// hold, or an absent entry, lies on nothing: a short authored array is never overrun.
bool tileOnSlot(const LevelObjectSet& set, std::size_t tile, std::size_t slot);

class LevelController;

// A level rule, handed the controller that dispatches it, so a table never holds a stale `this`.
// A rule family makes one per row when the scene is built, so whatever state it keeps starts
// afresh with every load of the scene.
using Rule = std::function<void(LevelController&)>;

// One entry of the rule dispatch: level n calls the rule named `name` over the set `setName`
// (both from the level's row in the pack registry).
struct RuleEntry {
  int level = 0;
  std::string name;     // "LEVEL_3", "LEVEL_2_2"
  std::string setName;  // "Level_3", "Level_2_2"
  Rule rule;
};

class LevelController : public Component {
 public:
  explicit LevelController(const packs::PackInfo& pack) : pack_(&pack) {}

  // ---- frame fields (authored by the scene) ----
  TextLabel* LevelNoText = nullptr;
  bool LevelComplete = false;
  Entity* NextButton = nullptr;
  Entity* ButtonClick = nullptr;  // template
  Entity* ClapSound = nullptr;    // template
  // Spawned copies are held by id: they may be destroyed behind our back (with their scene, or
  // by a timer), and resolving an id never dangles.
  std::vector<std::optional<EntityId>> Clap;
  std::vector<std::optional<EntityId>> ParticleObject;
  std::vector<Entity*> Particle;  // templates, placed where the effects appear
  std::vector<Entity*> Levels;    // Levels[i] holds the board of level i+1

  // Level object sets by name, as authored.
  std::map<std::string, LevelObjectSet> LevelSets;

  // ---- inspection ----
  const packs::PackInfo& pack() const { return *pack_; }
  int storedLevel() const;  // read afresh from the preferences store
  bool isPress() const { return IsPress; }
  const std::vector<RuleEntry>& rules() const { return rules_; }
  // The set the stored level's row names, or null outside the pack or without that set.
  const LevelObjectSet* currentSet() const;
  LevelObjectSet* levelSet(const std::string& name);

  // ---- rule table ----
  // A level has one rule: a second entry for a level takes the place of the first.
  void addRule(RuleEntry entry);

  // ---- engine calls ----
  void onCreate() override;
  void update() override;
  void lateUpdate() override;

  // ---- shared rule steps ----
  // Ends the rule's call. `tiles` limits how many movable tiles get the completion look and
  // have their slot hidden (Beginner level 1 finishes tile 0 and slot 0 only).
  void completionPath(LevelObjectSet& set, const std::string& unlockKey,
                      std::size_t tiles = static_cast<std::size_t>(-1));
  void trayPass(LevelObjectSet& set);
  // The slot pass of the Easy and Normal packs; Beginner has its own.
  void slotPass(LevelObjectSet& set);

  // ---- level end ----
  Routine NextButtonActive(float waitTime);
  void EFFECTS();
  void NEXT();
  void RETRY();
  void BACK();

 private:
  void click();

  const packs::PackInfo* pack_;
  bool IsPress = false;
  std::vector<RuleEntry> rules_;
};

class BeginnerLevelManager : public ComponentOf<BeginnerLevelManager, LevelController> {
 public:
  BeginnerLevelManager() : ComponentOf(packs::packInfo(packs::Pack::Beginner)) {}
};

class EasyLevelManager : public ComponentOf<EasyLevelManager, LevelController> {
 public:
  EasyLevelManager() : ComponentOf(packs::packInfo(packs::Pack::Easy)) {}
};

class NormalLevelManager : public ComponentOf<NormalLevelManager, LevelController> {
 public:
  NormalLevelManager() : ComponentOf(packs::packInfo(packs::Pack::Normal)) {}
};

}  // namespace tess::play

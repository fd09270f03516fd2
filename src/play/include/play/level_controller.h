#pragma once
// The frame shared by the three level controllers (BeginnerLevelManager, EasyLevelManager,
// NormalLevelManager): level text, pointer-held flag, level roots, the late rule dispatch, the
// shared rule steps and the level-end buttons. Each pack gives it its constants and rule table.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::play {

// The four entity arrays of one level, addressed by name ("Level_3", "Level_2_2").
struct LevelObjectSet {
  std::vector<Entity*> StaticObject;   // fixed tiles
  std::vector<Entity*> DummyObject;    // tray cells
  std::vector<Entity*> BlankObject;    // slots; slot i is the home of movable tile i
  std::vector<Entity*> MovebleObject;  // movable tiles
};

struct PackInfo {
  std::string name;             // "Beginner"
  std::string gameplayScene;    // "Beginner"
  std::string selectScene;      // "BeginnerPack"
  std::string levelKey;         // "BeginnerLevelNo"
  std::string unlockPrefix;     // "UnlockBeginnerLevel"
  int levelCount = 0;           // 30, 30, 20
  bool fixedLevelCountText = false;  // Normal writes " / 20" whatever Levels holds
};

// One entry of the rule dispatch: level n calls the rule named `name` over the set `setName`.
struct RuleEntry {
  int level = 0;
  std::string name;     // "LEVEL_3", "LEVEL_2_2"
  std::string setName;  // "Level_3", "Level_2_2"
  std::function<void()> rule;
};

}  // namespace tess::play

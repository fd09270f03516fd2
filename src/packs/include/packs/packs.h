#pragma once
// The pack registry: one table per pack with everything the game knows about it (its scenes,
// preference keys, level count, the quirks that set it apart, its board file, its board grid and,
// per level, the row its rule is judged by). Controllers, level-select menus, scene registration,
// the tile drag, the board checker and the playthrough tests all read it; nothing else spells a
// pack.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/level_row.h"

namespace tess::packs {

enum class Pack { Beginner, Easy, Normal };

inline constexpr std::array<Pack, 3> kPacks = {Pack::Beginner, Pack::Easy, Pack::Normal};

// Where the cells of a board sit: a grid of `columns` x `rows` cells `pitch` world units apart,
// tiles, slots and tray cells drawn and collided at `scale` (world size = size x scale).
struct Grid {
  int columns = 11;
  int rows = 6;
  float pitch = 1.3f;
  float scale = 1.0f;
  bool operator==(const Grid&) const = default;
};

struct PackInfo {
  Pack pack = Pack::Beginner;
  std::string name;           // "Beginner": the name players see
  std::string id;             // "beginner": the board file's "pack" line
  std::string gameplayScene;  // "Beginner"
  std::string selectScene;    // "BeginnerPack"
  std::string levelKey;       // "BeginnerLevelNo"
  std::string unlockPrefix;   // "UnlockBeginnerLevel"
  int levelCount = 0;         // 30, 30, 20
  std::string boardFile;      // under the data folder: "boards/beginner.txt"
  Grid defaultGrid;           // for a board file without a "grid" line

  // ---- quirks: where the packs differ, each kept because players and stored progress rely on it ----
  // The Normal controller writes " / 20" whatever its Levels holds; the others count Levels.
  bool fixedLevelCountText = false;
  // NEXT raises the stored level while it is below the number of Levels entries (Beginner,
  // Easy) or below the fixed level count (Normal).
  bool nextBoundFromLevels = true;
  // The look the completion path leaves on every movable tile: RightLook in the Beginner pack
  // (its slot pass already shows right and wrong), MovedLook in the others.
  std::size_t completionLook = 0;
  // The last level has no successor: Beginner and Easy store its own key again, Normal stores
  // the key of a level 21 it does not have ("UnlockNormalLevel21").
  bool lastLevelStoresOwnKey = true;
  // Boards are still being designed for some levels of the pack: a level without a board shows
  // an empty board instead of failing the pack's check.
  bool boardsInProgress = false;

  std::vector<rules::LevelRow> rows;  // one per level, levels 1 .. levelCount in order

  std::string unlockKey(int level) const { return unlockPrefix + std::to_string(level); }
  // The row of a level, or null outside the pack.
  const rules::LevelRow* row(int level) const;
};

const PackInfo& packInfo(Pack pack);
// By the board file's pack name ("beginner"), or null.
const PackInfo* packById(std::string_view id);
// By gameplay scene name ("Beginner"), or null.
const PackInfo* packByScene(std::string_view gameplayScene);

}  // namespace tess::packs

/*
 * Builds the data of the three packs in memory and answers look-ups by enum value, board-file id
 * or gameplay scene. Each builder fills the plain fields of its pack first and then hands the
 * half-built pack to makeRows, which turns a compact table into full level rows with their rule
 * names, object names and unlock keys. The first look-up builds all three packs together. From
 * then on they are constant and shared, so callers may hold on to the references and pointers they
 * get.
 */
#include "packs/packs.h"

#include "rules/core/tile_contract.h"

namespace tess::packs {

namespace {

using rules::LevelRow;
using rules::RuleKind;
using rules::SlotGroups;

// One level as the tables below write it; names and keys are derived from the pack.
struct Spec {
  // Must run 1, 2, 3 and so on without a gap, because PackInfo::row finds a level by its position
  // in the table and not by this number.
  int level;
  RuleKind kind;
  bool doubled;  // LEVEL_<n>_<n> over Level_<n>_<n>_*, else LEVEL_<n> over Level_<n>_*
  int tiles;     // slot rules
  // Numbers count from 0, so each stays below tiles: level 28 of Beginner has 8 tiles and its
  // groups reach 7. Within one level no number stands in two groups.
  SlotGroups groups;
};

// One-letter names keep the tables one line per level. E entries leave tiles at 0 and groups
// empty, since their size comes from the equations argument of makeRows.
constexpr RuleKind B = RuleKind::BeginnerSlot;
constexpr RuleKind S = RuleKind::PackSlot;
constexpr RuleKind E = RuleKind::Equation;
constexpr bool kSingle = false;
constexpr bool kDoubled = true;

// Reads levelCount, unlockPrefix and lastLevelStoresOwnKey from the pack, so a builder has to set
// these before the call; a value changed afterwards would not reach the keys already made. The
// equations count applies to the whole pack.
std::vector<LevelRow> makeRows(const PackInfo& pack, int equations, const std::vector<Spec>& specs) {
  std::vector<LevelRow> rows;
  for (const Spec& s : specs) {
    const std::string n = std::to_string(s.level);
    // Level 2 gives "2_2" when doubled, hence LEVEL_2_2 and Level_2_2, and plain "2" otherwise.
    const std::string suffix = s.doubled ? n + "_" + n : n;
    LevelRow row;
    row.level = s.level;
    row.kind = s.kind;
    row.rule = "LEVEL_" + suffix;
    row.objectSet = "Level_" + suffix;
    row.tiles = s.tiles;
    row.groups = s.groups;
    // Slot rows get 0 even in a pack that has equation levels.
    row.equations = s.kind == RuleKind::Equation ? equations : 0;
    const bool last = s.level == pack.levelCount;
    // This is the key of the level that finishing this one opens, not the row's own: level 7 of
    // Beginner holds UnlockBeginnerLevel8. Only the last level can differ: level 30 holds
    // UnlockBeginnerLevel30, while level 20 of Normal holds UnlockNormalLevel21.
    row.unlockKey = pack.unlockKey(last && pack.lastLevelStoresOwnKey ? s.level : s.level + 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

PackInfo beginner() {
  PackInfo p;
  p.pack = Pack::Beginner;
  p.name = "Beginner";
  p.id = "beginner";
  p.gameplayScene = "Beginner";
  p.selectScene = "BeginnerPack";
  p.levelKey = "BeginnerLevelNo";
  p.unlockPrefix = "UnlockBeginnerLevel";
  p.levelCount = 30;
  p.boardFile = "boards/beginner.txt";
  p.defaultGrid = {11, 6, 1.3f, 1.0f};
  p.completionLook = rules::kRightLook;
  // No level here is an equation, so the count passed is 0.
  p.rows = makeRows(p, 0,
                    {
                        {1, B, kSingle, 1, {}},
                        {2, B, kSingle, 2, {}},
                        {3, B, kSingle, 7, {{2, 5}}},
                        {4, B, kSingle, 7, {{1, 2}}},
                        {5, B, kSingle, 8, {{5, 6}}},
                        {6, B, kSingle, 6, {{2, 5}}},
                        {7, B, kSingle, 6, {{1, 5}}},
                        {8, B, kSingle, 8, {{1, 6}, {2, 3}}},
                        {9, B, kSingle, 7, {{3, 4}}},
                        {10, B, kSingle, 6, {{2, 5}}},
                        {11, B, kSingle, 7, {{1, 6}}},
                        {12, B, kSingle, 8, {{0, 3}, {1, 2, 4, 5}}},
                        {13, B, kSingle, 6, {}},
                        {14, B, kSingle, 6, {{2, 4}}},
                        {15, B, kSingle, 6, {{0, 3}}},
                        {16, B, kSingle, 7, {{0, 6}}},
                        {17, B, kSingle, 7, {{0, 2, 4, 6}}},
                        {18, B, kSingle, 7, {{2, 4}}},
                        {19, B, kSingle, 7, {{2, 4, 5}}},
                        {20, B, kSingle, 6, {{2, 4, 5}}},
                        {21, B, kSingle, 7, {{3, 4, 5}}},
                        {22, B, kSingle, 7, {{1, 5}}},
                        {23, B, kSingle, 6, {}},
                        {24, B, kSingle, 7, {{0, 2, 3}}},
                        {25, B, kSingle, 7, {{1, 2, 3, 4}}},
                        {26, B, kSingle, 6, {{3, 5}}},
                        {27, B, kSingle, 7, {{1, 6}}},
                        {28, B, kSingle, 8, {{0, 7}, {2, 6}}},
                        {29, B, kSingle, 7, {{3, 5}}},
                        {30, B, kSingle, 7, {{2, 4}}},
                    });
  // Level 1 is the reduced form: a single slot, nothing to mark right or wrong.
  p.rows.front().slotPass = false;
  // Set after makeRows because Spec has no column for it; front() is level 1 as long as the table
  // starts there.
  p.rows.front().completionTiles = 1;
  return p;
}

PackInfo easy() {
  PackInfo p;
  p.pack = Pack::Easy;
  p.name = "Easy";
  p.id = "easy";
  p.gameplayScene = "Easy";
  p.selectScene = "EasyPack";
  p.levelKey = "EasyLevelNo";
  p.unlockPrefix = "UnlockEasyLevel";
  p.levelCount = 30;
  p.boardFile = "boards/easy.txt";
  // 13 columns at pitch 1.15 put the outer cell centres 12 x 1.15 = 13.8 units apart.
  p.defaultGrid = {13, 7, 1.15f, 0.85f};
  p.completionLook = rules::kMovedLook;
  // The 4 goes only to the E levels, which are 10 and 21 to 30.
  p.rows = makeRows(p, 4,
                    {
                        {1, S, kSingle, 10, {{0, 4, 6}, {1, 7}, {3, 9}}},
                        {2, S, kDoubled, 10, {{1, 2, 4, 8}, {5, 7}}},
                        {3, S, kSingle, 10, {{1, 4, 5, 7}, {2, 3}}},
                        {4, S, kDoubled, 10, {{1, 4, 7}, {6, 9}}},
                        {5, S, kSingle, 10, {{0, 3, 6}, {1, 4}}},
                        {6, S, kSingle, 11, {{1, 2, 5, 9}, {3, 6, 8}}},
                        {7, S, kDoubled, 9, {{1, 3, 7}, {6, 8}}},
                        {8, S, kDoubled, 9, {{3, 6}, {5, 8}}},
                        {9, S, kSingle, 10, {{1, 2, 5}, {3, 6, 8}}},
                        {10, E, kDoubled, 0, {}},
                        {11, S, kSingle, 10, {{0, 7}, {3, 4, 9}, {5, 6, 8}}},
                        {12, S, kDoubled, 9, {{0, 3, 7, 8}, {1, 4}, {2, 5}}},
                        {13, S, kSingle, 10, {{0, 6}, {2, 4, 7, 8}}},
                        {14, S, kSingle, 9, {{0, 6}, {1, 4}, {2, 7, 8}, {3, 5}}},
                        {15, S, kDoubled, 9, {{2, 7}, {3, 8}}},
                        {16, S, kSingle, 9, {{0, 3, 6, 7}, {1, 4, 5}}},
                        {17, S, kSingle, 8, {{2, 6}}},
                        {18, S, kSingle, 10, {{1, 7, 8}, {2, 3, 4}, {5, 9}}},
                        {19, S, kSingle, 9, {{2, 4, 6}}},
                        {20, S, kDoubled, 9, {{0, 8}, {1, 4}, {3, 6}, {5, 7}}},
                        {21, E, kSingle, 0, {}},
                        {22, E, kSingle, 0, {}},
                        {23, E, kSingle, 0, {}},
                        {24, E, kSingle, 0, {}},
                        {25, E, kSingle, 0, {}},
                        {26, E, kSingle, 0, {}},
                        {27, E, kSingle, 0, {}},
                        {28, E, kSingle, 0, {}},
                        {29, E, kSingle, 0, {}},
                        {30, E, kSingle, 0, {}},
                    });
  return p;
}

PackInfo normal() {
  PackInfo p;
  p.pack = Pack::Normal;
  p.name = "Normal";
  p.id = "normal";
  p.gameplayScene = "Normal";
  p.selectScene = "NormalPack";
  p.levelKey = "NormalLevelNo";
  p.unlockPrefix = "UnlockNormalLevel";
  p.levelCount = 20;
  p.boardFile = "boards/normal.txt";
  p.defaultGrid = {15, 10, 0.85f, 0.65f};
  p.completionLook = rules::kMovedLook;
  p.fixedLevelCountText = true;
  p.nextBoundFromLevels = false;
  // Has to stand before makeRows, which reads it for level 20; set later, that row would already
  // hold the level's own key.
  p.lastLevelStoresOwnKey = false;
  // The 7 reaches the six E levels: 2, 6, 11, 14, 17 and 18.
  p.rows = makeRows(p, 7,
                    {
                        {1, S, kDoubled, 16, {{1, 2}, {3, 5, 10}, {4, 7, 8, 9, 13}, {12, 15}}},
                        {2, E, kDoubled, 0, {}},
                        {3, S, kDoubled, 16, {{0, 15}, {1, 9}, {2, 3, 6, 7, 11, 13}, {8, 10, 14}}},
                        {4, S, kDoubled, 18, {{0, 5, 7, 9, 13, 15}, {2, 8, 12, 14}}},
                        {5, S, kDoubled, 16, {{1, 7}, {2, 3, 5, 12, 13}, {8, 9, 11, 15}}},
                        {6, E, kDoubled, 0, {}},
                        {7, S, kSingle, 17, {{1, 5, 8, 10, 12, 13, 14}, {2, 3}, {7, 9, 11}}},
                        {8, S, kDoubled, 16, {{0, 11, 13}, {1, 2, 4, 8, 9, 12, 15}, {3, 10}, {5, 14}}},
                        {9, S, kDoubled, 16, {{0, 9, 11}, {1, 3, 6, 12, 13}, {5, 7, 15}}},
                        {10, S, kDoubled, 17, {{0, 5, 7, 13, 14}, {2, 12}, {4, 8}, {9, 10, 16}}},
                        {11, E, kDoubled, 0, {}},
                        {12, S, kDoubled, 16, {{0, 7, 12}, {2, 5, 6, 10, 14}, {4, 8, 11, 13}}},
                        {13, S, kDoubled, 18, {{1, 3, 4, 5, 13}, {2, 17}, {6, 9, 10, 15}, {7, 11}, {8, 12}}},
                        {14, E, kDoubled, 0, {}},
                        {15, S, kDoubled, 17, {{1, 5, 9, 11, 13, 16}, {2, 3, 4}, {6, 15}}},
                        {16, S, kSingle, 17, {{1, 5, 8, 10, 11, 13, 15}, {2, 4, 9}, {3, 6}}},
                        {17, E, kDoubled, 0, {}},
                        {18, E, kDoubled, 0, {}},
                        {19, S, kDoubled, 16, {{0, 2, 9}, {5, 6, 10, 12, 14}, {7, 8, 13}}},
                        {20, S, kSingle, 16, {{0, 3, 4, 7, 13, 14}, {1, 9}, {10, 11, 12}}},
                    });
  return p;
}

}  // namespace

// The bound is the number of rows actually built, not levelCount. In Beginner, row(1) is entry 0
// and row(30) entry 29, while row(0) and row(31) give null.
const rules::LevelRow* PackInfo::row(int level) const {
  if (level < 1 || level > static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<std::size_t>(level - 1)];
}

// The cast makes the enum value an array index, so the builders below must stand in the order of
// Pack: Beginner 0, Easy 1, Normal 2.
const PackInfo& packInfo(Pack pack) {
  // Built once, on the first call, and kept until the program ends. A builder must not call
  // packInfo itself, since entering this initialisation again while it runs is undefined
  // behaviour.
  static const std::array<PackInfo, 3> packs = {beginner(), easy(), normal()};
  return packs[static_cast<std::size_t>(pack)];
}

// The match is exact, case included: "beginner" finds the pack, "Beginner" gives null.
const PackInfo* packById(std::string_view id) {
  for (Pack pack : kPacks)
    if (packInfo(pack).id == id) return &packInfo(pack);
  return nullptr;
}

// Compares gameplay scenes only, so "Beginner" is found but the select scene "BeginnerPack" gives
// null.
const PackInfo* packByScene(std::string_view gameplayScene) {
  for (Pack pack : kPacks)
    if (packInfo(pack).gameplayScene == gameplayScene) return &packInfo(pack);
  return nullptr;
}

}  // namespace tess::packs

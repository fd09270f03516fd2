// The pack registry against the rule tables it was entered from: counts, kinds, names and the
// keys each completion stores, with the last levels' quirks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "packs/packs.h"

namespace tess::packs {
namespace {

using rules::RuleKind;

// Keeps the order of the rows, so comparing the result with a list checks the order of the levels
// as well as their kinds.
std::vector<int> levelsOf(const PackInfo& pack, RuleKind kind) {
  std::vector<int> levels;
  for (const auto& row : pack.rows)
    if (row.kind == kind) levels.push_back(row.level);
  return levels;
}

TEST(PackRegistry, EveryRowInItsPlace) {
  for (Pack pack : kPacks) {
    const PackInfo& info = packInfo(pack);
    // Has to stop the test on failure, because the loop below dereferences row(n) for each n up to
    // levelCount.
    ASSERT_EQ(static_cast<int>(info.rows.size()), info.levelCount) << info.name;
    for (int n = 1; n <= info.levelCount; ++n) {
      const rules::LevelRow& row = *info.row(n);
      EXPECT_EQ(row.level, n);
      const std::string single = std::to_string(n);
      // What follows "Level_" is the number, once or doubled: level 20 may be "20" or "20_20". The
      // rule name must use the same form, so "Level_20_20" goes with "LEVEL_20_20".
      const std::string suffix = row.objectSet.substr(std::string("Level_").size());
      EXPECT_TRUE(suffix == single || suffix == single + "_" + single) << row.objectSet;
      EXPECT_EQ(row.rule, "LEVEL_" + suffix);
      if (row.isSlotRule()) {
        EXPECT_GT(row.tiles, 0) << row.rule;
        EXPECT_EQ(row.equations, 0) << row.rule;
        // Shared by all groups of the row, so a slot index that turns up in two groups fails as
        // well as one repeated within a group.
        std::set<int> seen;
        // Starts below zero so that a first group beginning with index 0 passes. For {0, 4, 6},
        // {1, 7}, {3, 9} the first members 0, 1, 3 must rise from group to group.
        int lowest = -1;
        for (const auto& group : row.groups) {
          // Also guards front() below, which must not be called on an empty group.
          ASSERT_GE(group.size(), 2u) << info.name << " " << row.rule;
          EXPECT_GT(group.front(), lowest);
          lowest = group.front();
          for (std::size_t k = 0; k < group.size(); ++k) {
            EXPECT_LT(group[k], row.tiles);
            if (k > 0) {
              EXPECT_LT(group[k - 1], group[k]);
            }
            EXPECT_TRUE(seen.insert(group[k]).second) << info.name << " " << row.rule;
          }
        }
      } else {
        EXPECT_TRUE(row.groups.empty());
        EXPECT_EQ(row.minResult(), 1);
      }
    }
    // Levels count from 1, and a number just outside either end gives null instead of a
    // neighbouring row.
    EXPECT_EQ(info.row(0), nullptr);
    EXPECT_EQ(info.row(info.levelCount + 1), nullptr);
  }
}

TEST(PackRegistry, KindsAndKPerPack) {
  EXPECT_EQ(levelsOf(packInfo(Pack::Beginner), RuleKind::BeginnerSlot).size(), 30u);
  EXPECT_EQ(levelsOf(packInfo(Pack::Easy), RuleKind::Equation),
            (std::vector<int>{10, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
  // Together with the 11 equation levels this accounts for all 30 levels of Easy; 6 and 14 do the
  // same for the 20 of Normal.
  EXPECT_EQ(levelsOf(packInfo(Pack::Easy), RuleKind::PackSlot).size(), 19u);
  EXPECT_EQ(levelsOf(packInfo(Pack::Normal), RuleKind::Equation), (std::vector<int>{2, 6, 11, 14, 17, 18}));
  EXPECT_EQ(levelsOf(packInfo(Pack::Normal), RuleKind::PackSlot).size(), 14u);
  for (Pack pack : {Pack::Easy, Pack::Normal})
    for (const auto& row : packInfo(pack).rows) {
      if (row.kind == RuleKind::Equation) {
        EXPECT_EQ(row.equations, pack == Pack::Easy ? 4 : 7) << row.rule;
      }
    }
}

// Spot checks straight from the tables, the doubled names and the tile counts included.
TEST(PackRegistry, RowsFromTheTables) {
  const auto& easy = packInfo(Pack::Easy);
  EXPECT_EQ(easy.row(1)->groups, (rules::SlotGroups{{0, 4, 6}, {1, 7}, {3, 9}}));
  EXPECT_EQ(easy.row(6)->tiles, 11);
  EXPECT_EQ(easy.row(10)->rule, "LEVEL_10_10");
  EXPECT_EQ(easy.row(21)->objectSet, "Level_21");
  EXPECT_EQ(easy.row(20)->objectSet, "Level_20_20");
  const auto& normal = packInfo(Pack::Normal);
  EXPECT_EQ(normal.row(7)->objectSet, "Level_7");
  EXPECT_EQ(normal.row(17)->objectSet, "Level_17_17");
  EXPECT_EQ(normal.row(13)->tiles, 18);
  EXPECT_EQ(normal.row(13)->groups.size(), 5u);
}

TEST(PackRegistry, UnlockKeysAndTheLastLevels) {
  for (Pack pack : kPacks) {
    const PackInfo& info = packInfo(pack);
    // Completing level n stores the key that opens level n + 1, so Easy level 9 stores
    // UnlockEasyLevel10. The loop stops before the last level because the packs differ there:
    // Beginner and Easy store the key of level 30 itself, while Normal stores one for level 21,
    // past its end.
    for (int n = 1; n < info.levelCount; ++n) EXPECT_EQ(info.row(n)->unlockKey, info.unlockKey(n + 1));
  }
  EXPECT_EQ(packInfo(Pack::Beginner).row(30)->unlockKey, "UnlockBeginnerLevel30");
  EXPECT_EQ(packInfo(Pack::Easy).row(30)->unlockKey, "UnlockEasyLevel30");
  EXPECT_EQ(packInfo(Pack::Normal).row(20)->unlockKey, "UnlockNormalLevel21");
  EXPECT_EQ(packInfo(Pack::Easy).row(9)->unlockKey, "UnlockEasyLevel10");
}

TEST(PackRegistry, OnlyBeginnerLevelOneIsReduced) {
  for (Pack pack : kPacks)
    for (const auto& row : packInfo(pack).rows) {
      const bool reduced = pack == Pack::Beginner && row.level == 1;
      // Comparing two booleans checks both directions: the reduced level must lack the slot pass,
      // and no other row may lack it.
      EXPECT_EQ(!row.slotPass, reduced) << row.rule;
      EXPECT_EQ(row.completionTiles == 1, reduced) << row.rule;
    }
}

TEST(PackRegistry, FoundByIdAndScene) {
  // Compares addresses, so the lookups must return the registry's own entry and not a copy.
  // Matching is case-sensitive, and a miss gives null.
  EXPECT_EQ(packById("normal"), &packInfo(Pack::Normal));
  EXPECT_EQ(packByScene("Easy"), &packInfo(Pack::Easy));
  EXPECT_EQ(packById("Normal"), nullptr);
  EXPECT_EQ(packByScene("EasyPack"), nullptr);
}

}  // namespace
}  // namespace tess::packs

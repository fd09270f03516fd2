#include "rules/slot/slot_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "gameplay_fixture.h"
#include "packs/packs.h"

namespace tess::testing {
namespace {

using packs::Pack;
using rules::LevelRow;
using rules::RuleKind;

constexpr int kTray = -1;  // leave the tile on its tray cell

// Easy level 1: ten tiles judged, groups {0, 4, 6}, {1, 7} and {3, 9}. The board holds `tiles`
// movable tiles (more than ten to show that the rest are ignored): slots in rows 1 and 2, tray
// cells in rows 4 and 5, tile i starting on tray i.
boards::Board easyOneBoard(int tiles = 10) {
  boards::Board b = fixtureBoard(1, 0, 0, 2);
  for (int i = 0; i < tiles; ++i) {
    b.slots.push_back({std::to_string(i + 1), boards::gridToWorld(i % 10, 1 + i / 10)});
    b.trays.push_back(boards::gridToWorld(i % 10, 4 + i / 10));
    b.startTray.push_back(i);
  }
  return b;
}

// Puts movable tile i on slot place[i], or leaves it on its tray cell; the pointer stays up.
void arrange(GameplayWorld& w, const std::vector<int>& place) {
  for (std::size_t i = 0; i < place.size(); ++i)
    if (place[i] != kTray) w.tile(1, static_cast<int>(i)).setPosition(w.slot(1, place[i]).position());
}

struct Arrangement {
  const char* what;
  std::vector<int> place;  // slot of tile i, or kTray
  bool completes;
};

class EasyOneArrangementTest : public ::testing::TestWithParam<Arrangement> {};

// The test asks tile by tile whether it lies on an accepted slot: its own or another of its group.
// One call of the rule as the dispatch makes it, on positions set by hand: no contact moves a
// tile in between (two tiles on one slot would push each other off in play).
void callRule(GameplayWorld& w, int level) {
  for (const play::RuleEntry& e : w.controller().rules())
    if (e.level == level) e.rule(w.controller());
}

TEST_P(EasyOneArrangementTest, CompletesExactlyOnAcceptedSlots) {
  GameplayWorld w(Pack::Easy, {easyOneBoard()}, 1);
  arrange(w, GetParam().place);
  callRule(w, 1);
  EXPECT_EQ(w.controller().LevelComplete, GetParam().completes);
  EXPECT_EQ(w.prefInt("UnlockEasyLevel2"), GetParam().completes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, EasyOneArrangementTest,
    ::testing::Values(Arrangement{"home", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
                      Arrangement{"0 and 4 exchanged", {4, 1, 2, 3, 0, 5, 6, 7, 8, 9}, true},
                      Arrangement{"0, 4, 6 rotated", {4, 1, 2, 3, 6, 5, 0, 7, 8, 9}, true},
                      Arrangement{"0, 4, 6 rotated back", {6, 1, 2, 3, 0, 5, 4, 7, 8, 9}, true},
                      Arrangement{"0 and 6 exchanged", {6, 1, 2, 3, 4, 5, 0, 7, 8, 9}, true},
                      Arrangement{"every pair exchanged", {0, 7, 2, 9, 4, 5, 6, 1, 8, 3}, true},
                      Arrangement{"0 and 4 on one slot", {0, 1, 2, 3, 0, 5, 6, 7, 8, 9}, true},
                      Arrangement{"2 and 5 exchanged, in no group", {0, 1, 5, 3, 4, 2, 6, 7, 8, 9}, false},
                      Arrangement{"1 and 4 exchanged, across groups", {0, 4, 2, 3, 1, 5, 6, 7, 8, 9}, false},
                      Arrangement{
                          "0 on slot 4, 4 still on the tray", {4, 1, 2, 3, kTray, 5, 6, 7, 8, 9}, false},
                      Arrangement{"8 still on the tray", {0, 1, 2, 3, 4, 5, 6, 7, kTray, 9}, false},
                      Arrangement{"9 on 1's slot", {0, 1, 2, 3, 4, 5, 6, 7, 8, 1}, false}),
    [](const ::testing::TestParamInfo<Arrangement>& p) {
      std::string name;
      for (const char* c = p.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(EasySlotRule, CompletionFinishesTheBoardInsteadOfThePasses) {
  GameplayWorld w(Pack::Easy, {easyOneBoard()}, 1);
  arrange(w, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  w.step();
  auto& ctl = w.controller();
  ASSERT_TRUE(ctl.LevelComplete);
  EXPECT_EQ(w.prefInt("UnlockEasyLevel2"), 1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(looks(w.tile(1, i)), "M") << i;
    EXPECT_FALSE(w.slot(1, i).activeSelf()) << i;
    // No pass ran in the completing call: the tiles keep what the tray pass gave them.
    EXPECT_EQ(w.tile(1, i).tag(), "MovebleObject") << i;
    EXPECT_EQ(colliderSize(w.tile(1, i)), Vec3(1.0f)) << i;
  }
  for (int j = 0; j < 2; ++j) {
    EXPECT_FALSE(w.fixed(1, j).child(1).activeSelf());
    EXPECT_TRUE(w.fixed(1, j).child(2).activeSelf());
  }
  EXPECT_FALSE(ctl.NextButton->activeSelf());
  w.stepSeconds(1.05f);
  EXPECT_TRUE(ctl.NextButton->activeSelf());
}

TEST(EasySlotRule, PassesDressEveryTileWhereItLiesWhateverTheSlot) {
  GameplayWorld w(Pack::Easy, {easyOneBoard()}, 1);
  // 2 and 5 exchanged (wrong, yet dressed like the rest); 8 on its tray cell.
  arrange(w, {0, 1, 5, 3, 4, 2, 6, 7, kTray, 9});
  w.step(2);
  ASSERT_FALSE(w.controller().LevelComplete);
  for (int i = 0; i < 10; ++i) {
    const bool loose = i == 8;
    EXPECT_EQ(looks(w.tile(1, i)), loose ? "I" : "M") << i;
    EXPECT_EQ(w.tile(1, i).tag(), loose ? "MovebleObject" : "StaticObject") << i;
    EXPECT_EQ(colliderSize(w.tile(1, i)), loose ? Vec3(1.0f) : Vec3(0.5f, 1.0f, 0.5f)) << i;
  }
}

TEST(EasySlotRule, CompletesWhileThePointerIsHeld) {
  GameplayWorld w(Pack::Easy, {easyOneBoard()}, 1);
  w.pressEmpty();
  w.step();
  arrange(w, {0, 1, 2, 3, 4, 5, 6, 7, 8, kTray});
  w.step(2);
  ASSERT_FALSE(w.controller().LevelComplete);
  EXPECT_EQ(w.tile(1, 0).tag(), "MovebleObject") << "the passes wait for the pointer";
  EXPECT_EQ(looks(w.tile(1, 0)), "I");

  arrange(w, {0, 1, 2, 3, 4, 5, 6, 7, 8, 3});  // the last tile onto its group partner's slot
  w.step();
  EXPECT_TRUE(w.controller().LevelComplete);
  EXPECT_EQ(w.tile(1, 9).tag(), "MovebleObject");
  EXPECT_EQ(colliderSize(w.tile(1, 9)), Vec3(1.0f));
  w.world.pointerUp();
  w.step();
}

TEST(EasySlotRule, TilesBeyondTheCountAreIgnoredByTheTestButFinishedByThePath) {
  GameplayWorld w(Pack::Easy, {easyOneBoard(12)}, 1);
  arrange(w, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kTray, kTray});
  w.step();
  ASSERT_TRUE(w.controller().LevelComplete);
  for (int i : {10, 11}) {
    EXPECT_EQ(looks(w.tile(1, i)), "M");
    EXPECT_FALSE(w.slot(1, i).activeSelf());
  }
}

TEST(EasySlotRule, ShortArraysLieOnNoSlot) {
  GameplayWorld w(Pack::Easy, {easyOneBoard()}, 1);
  auto& set = *w.controller().levelSet("Level_1");
  set.MovebleObject.resize(9);  // tile 9 is judged but the array does not hold it
  arrange(w, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  w.step(2);
  EXPECT_FALSE(w.controller().LevelComplete);
  EXPECT_EQ(looks(w.tile(1, 8)), "M");
}

// ---- the rows ----

std::vector<const LevelRow*> slotRows(Pack pack) {
  std::vector<const LevelRow*> rows;
  for (const LevelRow& row : packs::packInfo(pack).rows)
    if (row.kind == RuleKind::PackSlot) rows.push_back(&row);
  return rows;
}

TEST(SlotRows, FitTheirPacks) {
  EXPECT_EQ(slotRows(Pack::Easy).size(), 19u);
  EXPECT_EQ(slotRows(Pack::Normal).size(), 14u);
  for (Pack pack : {Pack::Easy, Pack::Normal}) {
    const packs::PackInfo& info = packs::packInfo(pack);
    for (const LevelRow* row : slotRows(pack)) {
      const std::string n = std::to_string(row->level);
      SCOPED_TRACE(info.name + " " + n);
      // The doubled name goes with the doubled set.
      const std::string suffix = row->rule.substr(std::string("LEVEL_").size());
      EXPECT_TRUE(suffix == n || suffix == n + "_" + n) << row->rule;
      EXPECT_EQ(row->objectSet, "Level_" + suffix);
      // Normal 20 stores the key of a level 21 the pack does not have.
      EXPECT_EQ(row->unlockKey, info.unlockPrefix + std::to_string(row->level + 1));
      std::set<int> seen;
      int lowest = -1;
      for (const auto& group : row->groups) {
        ASSERT_GE(group.size(), 2u);
        EXPECT_GT(group.front(), lowest);
        lowest = group.front();
        for (std::size_t k = 0; k < group.size(); ++k) {
          EXPECT_LT(group[k], row->tiles);
          if (k > 0) {
            EXPECT_LT(group[k - 1], group[k]);
          }
          EXPECT_TRUE(seen.insert(group[k]).second) << "groups are disjoint";
        }
      }
    }
  }
}

// The dispatch reaches each slot rule under its own level number, and under no other.
TEST(SlotRows, EachRuleIsDispatchedUnderItsLevelOnly) {
  for (Pack pack : {Pack::Easy, Pack::Normal}) {
    const packs::PackInfo& info = packs::packInfo(pack);
    for (const LevelRow* row : slotRows(pack)) {
      SCOPED_TRACE(info.name + " " + std::to_string(row->level));
      boards::Board board = fixtureBoard(row->level, 0, 0, 0, row->objectSet);
      for (int i = 0; i < row->tiles; ++i) {
        board.slots.push_back({std::to_string(i + 1), boards::gridToWorld(i % 10, 1 + i / 10)});
        board.trays.push_back(boards::gridToWorld(i % 10, 3 + i / 10));
        board.startTray.push_back(i);
      }
      GameplayWorld w(pack, {board}, row->level);
      int entries = 0;
      for (const play::RuleEntry& e : w.controller().rules()) {
        if (e.name == row->rule || e.setName == row->objectSet) {
          EXPECT_EQ(e.level, row->level);
        }
        if (e.level == row->level) {
          ++entries;
          EXPECT_EQ(e.name, row->rule);
          EXPECT_EQ(e.setName, row->objectSet);
        }
      }
      EXPECT_EQ(entries, 1);
      // Every tile home completes the level through its row's rule and key.
      for (int i = 0; i < row->tiles; ++i)
        w.tile(row->level, i).setPosition(w.slot(row->level, i).position());
      w.step();
      EXPECT_TRUE(w.controller().LevelComplete);
      EXPECT_EQ(w.prefInt(row->unlockKey), 1);
    }
  }
}

}  // namespace
}  // namespace tess::testing

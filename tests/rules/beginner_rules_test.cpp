/*
 * Checks the Beginner level table and the rule that reads it: which slots a tile may lie on, when
 * a level completes and how tiles are marked. Members of a group accept each other's slots; other
 * tiles need the slot of their own index. Most tests put tiles straight onto slots with arrange
 * and step the world, so the controller applies the rule. The last test steps no frames: it calls
 * beginnerSlotPass directly and compares its result with slotPassByDefinition on a second, equal
 * world.
 */
#include "rules/beginner/beginner_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gameplay_fixture.h"

namespace tess::testing {
namespace {

using packs::Pack;
using BeginnerRow = rules::LevelRow;

const std::vector<rules::LevelRow>& beginnerRows() {
  return packs::packInfo(Pack::Beginner).rows;
}

// Puts movable tile i of `level` on slot place[i] (-1: leave it on its tray cell), with the pointer up.
void arrange(GameplayWorld& w, int level, const std::vector<int>& place) {
  // Tiles past the end of the list are not touched either. A -1 does not take a tile off a slot it
  // already lies on, so successive calls on one world add up.
  for (std::size_t i = 0; i < place.size(); ++i)
    if (place[i] >= 0) w.tile(level, static_cast<int>(i)).setPosition(w.slot(level, place[i]).position());
}

// Gives the arrangement with tile i on slot i, which is right whatever the groups are.
std::vector<int> identity(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}

// Starting lowest at -1 lets a group begin with tile 0 and rules out negative indices. Groups are
// ordered by their first member, so {0, 3} before {1, 2} passes and the reverse fails. The size
// check must be an ASSERT, as front() on an empty group is undefined.
TEST(BeginnerTable, GroupsAreDisjointAscendingAndExamined) {
  ASSERT_EQ(beginnerRows().size(), 30u);
  for (const BeginnerRow& row : beginnerRows()) {
    std::set<int> seen;
    int lowest = -1;
    for (const auto& group : row.groups) {
      ASSERT_GE(group.size(), 2u) << row.rule;
      EXPECT_GT(group.front(), lowest) << row.rule;
      lowest = group.front();
      for (std::size_t k = 0; k < group.size(); ++k) {
        EXPECT_LT(group[k], row.tiles) << row.rule;
        if (k > 0) {
          EXPECT_LT(group[k - 1], group[k]) << row.rule;
        }
        EXPECT_TRUE(seen.insert(group[k]).second) << row.rule;
      }
    }
  }
}

// Every level completes with each group's members rotated onto each other's slots, storing its
// row's key; one tile short of that, it does not.
class EveryLevelTest : public ::testing::TestWithParam<int> {};

// In a group {2, 5}, tile 2 goes to slot 5 and the modulo wraps tile 5 round to slot 2, so no
// group member lies on its own slot.
TEST_P(EveryLevelTest, CompletesOnAcceptedSlotsWithItsKey) {
  const BeginnerRow& row = beginnerRows()[static_cast<std::size_t>(GetParam() - 1)];
  GameplayWorld w(Pack::Beginner, {fixtureBoard(row.level, row.tiles)}, row.level);
  std::vector<int> place = identity(row.tiles);
  for (const auto& group : row.groups)
    for (std::size_t k = 0; k < group.size(); ++k)
      place[static_cast<std::size_t>(group[k])] = group[(k + 1) % group.size()];

  // The short arrangement has to come first: arrange cannot lift the last tile off its slot again,
  // so in the other order the level would already be complete.
  std::vector<int> short_ = place;
  short_.back() = -1;
  arrange(w, row.level, short_);
  w.step(2);
  EXPECT_FALSE(w.controller().LevelComplete);

  arrange(w, row.level, place);
  w.step();
  EXPECT_TRUE(w.controller().LevelComplete);
  EXPECT_EQ(w.prefInt(row.unlockKey), 1);
}

// The end of Range is exclusive, so this runs levels 1 to 30, one for each row of the table.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(1, 31));

class Level3Test : public ::testing::Test {
 protected:
  GameplayWorld w{Pack::Beginner, {fixtureBoard(3, 7)}, 3};
  std::string looksOf(int i) { return looks(w.tile(3, i)); }
};

// Tiles 2 and 5 share a group and swap slots here. A single step is enough, and the tags stay
// loose because the completing call marks the tiles without running the slot pass.
TEST_F(Level3Test, GroupSwapCompletesAndFinishesTheBoard) {
  arrange(w, 3, {0, 1, 5, 3, 4, 2, 6});
  w.step();
  ASSERT_TRUE(w.controller().LevelComplete);
  EXPECT_EQ(w.prefInt("UnlockBeginnerLevel4"), 1);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(looksOf(i), "R") << i;
    EXPECT_FALSE(w.slot(3, i).activeSelf());
    EXPECT_EQ(w.tile(3, i).tag(), "MovebleObject") << "no pass runs in the completing call";
  }
}

// Tiles 3 and 4 share no group, so their swap is wrong. All seven tiles still count as placed,
// which shows that tag and collider size depend on lying on a slot, not on the right one.
TEST_F(Level3Test, NonGroupSwapIsWrongAndDoesNotComplete) {
  arrange(w, 3, {0, 1, 2, 4, 3, 5, 6});
  w.step(2);
  EXPECT_FALSE(w.controller().LevelComplete);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(looksOf(i), i == 3 || i == 4 ? "W" : "R") << i;
    EXPECT_EQ(w.tile(3, i).tag(), "StaticObject");
    EXPECT_EQ(colliderSize(w.tile(3, i)), Vec3(0.5f, 1.0f, 0.5f));
  }
}

TEST_F(Level3Test, GroupMemberOnAnotherMembersSlotEndsRight) {
  // Tile 5 on slot 2 only, tile 2 on tile 0's slot; the rest on their trays.
  arrange(w, 3, {-1, -1, 0, -1, -1, 2, -1});
  w.step(2);
  EXPECT_EQ(looksOf(5), "R");
  EXPECT_EQ(w.tile(3, 5).tag(), "StaticObject");
  EXPECT_EQ(colliderSize(w.tile(3, 5)), Vec3(0.5f, 1.0f, 0.5f));
  EXPECT_EQ(looksOf(2), "W");
  EXPECT_EQ(looksOf(0), "I");
  EXPECT_EQ(w.tile(3, 0).tag(), "MovebleObject");
}

TEST_F(Level3Test, PointerHeldBlocksThePassesButNotCompletion) {
  w.pressEmpty();
  w.step();
  // Holds right and wrong tiles alike, and leaves tiles 5 and 6 on their trays so that the level
  // cannot complete yet.
  arrange(w, 3, {0, 1, 2, 4, 3, -1, -1});
  w.step(2);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(looksOf(i), "I") << i;
    EXPECT_EQ(w.tile(3, i).tag(), "MovebleObject");
  }
  arrange(w, 3, identity(7));
  w.step();
  EXPECT_TRUE(w.controller().LevelComplete);
  w.world.pointerUp();
  w.step();
}

// Covers the way back from placed to loose: looks, tag and collider size must all be restored, or
// the tile would keep its small collider.
TEST_F(Level3Test, TileBackOnItsTrayIsLooseAgain) {
  arrange(w, 3, {1, -1, -1, -1, -1, -1, -1});
  w.step(2);
  ASSERT_EQ(looksOf(0), "W");
  w.tile(3, 0).setPosition(w.tray(3, 0).position());
  w.step(2);
  EXPECT_EQ(looksOf(0), "I");
  EXPECT_EQ(w.tile(3, 0).tag(), "MovebleObject");
  EXPECT_EQ(colliderSize(w.tile(3, 0)), Vec3(1.0f));
}

TEST(BeginnerRule, SlotBeyondTheMovableTilesIsIgnoredAndShortArraysAreSafe) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(3, 7)}, 3);
  // A reference to the controller's own set, so the resizes below change what the rule sees in the
  // next step.
  auto& set = *w.controller().levelSet("Level_3");
  // Only four of the seven examined tiles in the set: slots 4 to 6 lie beyond the pass.
  set.MovebleObject.resize(4);
  // Tile 3 lies on slot 6, which exists but is past the four tiles left. The pass tries only as
  // many slots as there are tiles, so tile 3 stays loose.
  arrange(w, 3, {0, 1, 2, 6});
  w.step(2);
  EXPECT_EQ(looks(w.tile(3, 0)), "R");
  EXPECT_EQ(looks(w.tile(3, 2)), "R");
  EXPECT_EQ(looks(w.tile(3, 3)), "I");
  EXPECT_EQ(w.tile(3, 3).tag(), "MovebleObject");
  arrange(w, 3, {0, 1, 2, 3});
  w.step(2);
  EXPECT_FALSE(w.controller().LevelComplete) << "missing tiles lie on no slot";

  set.BlankObject.resize(2);  // fewer slots than tiles
  w.step(2);
  EXPECT_EQ(looks(w.tile(3, 1)), "R");
  EXPECT_FALSE(w.controller().LevelComplete);
}

// The tile count of the row decides completion, not the number of tiles on the board, so tile 2
// may stay on its tray.
TEST(BeginnerRule, TilesBeyondTheCountNeverHoldBackCompletion) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 3)}, 2);  // level 2 examines two tiles
  arrange(w, 2, {0, 1, -1});
  w.step();
  EXPECT_TRUE(w.controller().LevelComplete);
  EXPECT_EQ(looks(w.tile(2, 2)), "R");  // the completion path still finishes every tile
  EXPECT_FALSE(w.slot(2, 2).activeSelf());
}

// Tile 0 on slot 1 gets no wrong mark at all, unlike on the other levels tested here. On slot 0 it
// completes the level, and tile 1 and slot 1 are left as they were.
TEST(BeginnerRule, LevelOneHasNoSlotPassAndFinishesTileZeroOnly) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(1, 2)}, 1);
  arrange(w, 1, {1, -1});
  w.step(2);
  EXPECT_FALSE(w.controller().LevelComplete);
  EXPECT_EQ(looks(w.tile(1, 0)), "I");
  EXPECT_EQ(w.tile(1, 0).tag(), "MovebleObject");
  EXPECT_EQ(colliderSize(w.tile(1, 0)), Vec3(1.0f));

  arrange(w, 1, {0, -1});
  w.step();
  ASSERT_TRUE(w.controller().LevelComplete);
  EXPECT_EQ(w.prefInt("UnlockBeginnerLevel2"), 1);
  EXPECT_EQ(looks(w.tile(1, 0)), "R");
  EXPECT_FALSE(w.slot(1, 0).activeSelf());
  EXPECT_EQ(looks(w.tile(1, 1)), "I");
  EXPECT_TRUE(w.slot(1, 1).activeSelf());
  EXPECT_FALSE(w.fixed(1, 0).child(1).activeSelf());
  EXPECT_TRUE(w.fixed(1, 0).child(2).activeSelf());
}

// The slot pass as first written: every tile against every slot, the groups judged at each step.
// The rule computes its end state directly; this is the definition it must match.
void slotPassByDefinition(play::LevelObjectSet& set, const rules::LevelRow& row) {
  // Bounds and null pointers are tested before samePlace dereferences, so short arrays and empty
  // entries count as not on the slot.
  const auto onSlot = [&](std::size_t t, std::size_t s) {
    return t < set.MovebleObject.size() && s < set.BlankObject.size() && set.MovebleObject[t] &&
           set.BlankObject[s] && play::samePlace(*set.MovebleObject[t], *set.BlankObject[s]);
  };
  const auto mark = [](Entity& tile, bool right) {
    play::setLooks(tile, false, right, !right, false);
    tile.setTag(play::kTagStatic);
  };
  const std::size_t m = set.MovebleObject.size();
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      const bool here = onSlot(i, j);
      if (here) play::setColliderSize(*set.MovebleObject[i], play::kPlacedSize);
      // The groups are judged again at each step because the last line of the loop can undo them.
      // With seven tiles and tile 5 on slot 2 of group {2, 5}, step (5, 2) marks it right, then
      // wrong since 5 is not 2; step (5, 3) makes it right for good.
      for (const auto& group : row.groups)
        for (int a : group) {
          const auto ua = static_cast<std::size_t>(a);
          if (ua >= m || !set.MovebleObject[ua]) continue;
          for (int b : group)
            if (b != a && onSlot(ua, static_cast<std::size_t>(b))) {
              mark(*set.MovebleObject[ua], true);
              break;
            }
        }
      if (here) mark(*set.MovebleObject[i], i == j);
    }
}

// Seeded arrangements (tiles on their own, a group member's, another's or no slot, several on
// one slot) of the largest grouped levels and of an 18-tile board with level 12's groups: the
// rule leaves every tile with the looks, tag and collider size of the pass by definition.
TEST(BeginnerRule, SlotPassEndsAsThePassByDefinition) {
  // The fixed seed makes the arrangements repeat from run to run.
  std::mt19937 random(15);
  for (const auto& [level, tiles] : {std::pair{3, 7}, {12, 8}, {12, 18}, {29, 10}}) {
    const rules::LevelRow& row = beginnerRows()[static_cast<std::size_t>(level - 1)];
    GameplayWorld fast(Pack::Beginner, {fixtureBoard(level, tiles, tiles)}, level);
    GameplayWorld slow(Pack::Beginner, {fixtureBoard(level, tiles, tiles)}, level);
    play::LevelObjectSet& set = *slow.controller().levelSet("Level_" + std::to_string(level));
    for (int round = 0; round < 60; ++round) {
      std::vector<int> place(static_cast<std::size_t>(tiles));
      // With 7 tiles the remainder is 0 to 9, giving -3 to 6, so about three tiles in ten stay on
      // their trays. The cast to int comes before the subtraction, which would otherwise wrap in
      // unsigned arithmetic.
      for (int& p : place)
        p = static_cast<int>(random() % static_cast<unsigned>(tiles + 3)) - 3;  // -3..-1: tray
      for (int i = 0; i < tiles; ++i) {
        const auto u = static_cast<std::size_t>(i);
        for (GameplayWorld* w : {&fast, &slow}) {
          Entity& tile = w->tile(level, i);
          tile.setPosition(place[u] >= 0 ? w->slot(level, place[u]).position()
                                         : w->tray(level, i).position());
          // The definition never touches a tile that lies on no slot, so without this reset marks
          // from the round before would remain.
          play::setLooks(tile, true, false, false, false);
          tile.setTag(play::kTagMoveble);
          play::setColliderSize(tile, play::kLooseSize);
        }
      }
      rules::beginnerSlotPass(*fast.controller().levelSet("Level_" + std::to_string(level)), row, false);
      slotPassByDefinition(set, row);
      for (int i = 0; i < tiles; ++i) {
        SCOPED_TRACE("level " + std::to_string(level) + " with " + std::to_string(tiles) + " tiles, round " +
                     std::to_string(round) + ", tile " + std::to_string(i));
        EXPECT_EQ(looks(fast.tile(level, i)), looks(slow.tile(level, i)));
        EXPECT_EQ(fast.tile(level, i).tag(), slow.tile(level, i).tag());
        EXPECT_EQ(colliderSize(fast.tile(level, i)), colliderSize(slow.tile(level, i)));
      }
    }
  }
}

}  // namespace
}  // namespace tess::testing

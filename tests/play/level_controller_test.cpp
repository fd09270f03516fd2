/*
 * Runs the level controller in a small engine world, from reading the stored level number to
 * leaving a finished level. The stored number is the shared state: a frame takes the text, the
 * visible root and the rule to run from it, and NEXT raises it. Completion sets LevelComplete,
 * which silences the rules until NEXT clears it, spawns the clap and particles, and brings up the
 * next button about a second later. Some tests call a step directly on a level's set, others put
 * tiles on slots and let a frame find out. Pointer input reaches the controller with the next
 * step, so a test has to step before it looks at the result.
 */
#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace tess::testing {
namespace {

using packs::Pack;

// The stored number is shown as it is, without clamping: 0 gives "0 / 30", and 21 in Normal gives
// "21 / 20".
struct TextCase {
  Pack pack;
  int stored;
  const char* text;
};

class LevelTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LevelTextTest, ShowsStoredLevelAndOnlyItsRoot) {
  const TextCase c = GetParam();
  // No boards are needed here, since the scene has a root for each level of the pack even when the
  // board list is empty.
  GameplayWorld w(c.pack, {}, c.stored);
  w.step();
  auto& ctl = w.controller();
  EXPECT_EQ(ctl.LevelNoText->text, c.text);
  ASSERT_EQ(ctl.Levels.size(), static_cast<std::size_t>(ctl.pack().levelCount));
  // Root i belongs to level i + 1, so a stored 3 turns on index 2 alone. A stored 0, or 21 in
  // Normal, matches no index and leaves all roots off.
  for (std::size_t i = 0; i < ctl.Levels.size(); ++i)
    EXPECT_EQ(ctl.Levels[i]->activeSelf(), static_cast<int>(i) + 1 == c.stored) << "root " << i;
  EXPECT_TRUE(w.world.neverSleep());
}

INSTANTIATE_TEST_SUITE_P(
    Packs, LevelTextTest,
    ::testing::Values(TextCase{Pack::Beginner, 0, "0 / 30"}, TextCase{Pack::Beginner, 3, "3 / 30"},
                      TextCase{Pack::Easy, 0, "0 / 30"}, TextCase{Pack::Easy, 21, "21 / 30"},
                      TextCase{Pack::Normal, 0, "0 / 20"}, TextCase{Pack::Normal, 21, "21 / 20"}));

TEST(LevelController, NormalTextIgnoresTheNumberOfRoots) {
  GameplayWorld w(Pack::Normal, {}, 4);
  // Leaves 19 roots. A total taken from their number would read "4 / 19".
  w.controller().Levels.pop_back();
  w.step();
  EXPECT_EQ(w.controller().LevelNoText->text, "4 / 20");
}

TEST(LevelController, PressAndReleaseInOneFrameLeavesIsPressFalse) {
  GameplayWorld w(Pack::Easy, {}, 1);
  w.pressEmpty();
  // Both pointer events arrive before the frame runs, and the release has to win, or the
  // controller would believe in a press that is already over.
  w.world.pointerUp();
  w.step();
  EXPECT_FALSE(w.controller().isPress());

  w.pressEmpty();
  w.step();
  EXPECT_TRUE(w.controller().isPress());
  // isPress tells that the pointer is held, not just that it went down in this frame.
  w.step(3);
  EXPECT_TRUE(w.controller().isPress());
  w.world.pointerUp();
  w.step();
  EXPECT_FALSE(w.controller().isPress());
}

TEST(LevelController, DispatchesOnlyTheStoredLevelAndNothingWhileComplete) {
  GameplayWorld w(Pack::Easy, {}, 5);
  std::vector<int> calls;
  auto& ctl = w.controller();
  for (int n : {4, 5, 6})
    ctl.addRule({n, "LEVEL_" + std::to_string(n), "Level_" + std::to_string(n),
                 [&calls, n](play::LevelController&) { calls.push_back(n); }});
  // Two frames give two calls: the rule of the stored level runs once a frame, and those of levels
  // 4 and 6 stay silent.
  w.step(2);
  EXPECT_EQ(calls, (std::vector<int>{5, 5}));

  ctl.LevelComplete = true;
  // Changing the stored level while complete separates the two halves of a frame: the call count
  // stays at 2, yet the text and roots move on to level 6.
  w.world.prefs().setInt("EasyLevelNo", 6);
  w.step(2);
  EXPECT_EQ(calls.size(), 2u);
  // The frame goes on: text and roots follow the stored level.
  EXPECT_EQ(ctl.LevelNoText->text, "6 / 30");
  EXPECT_TRUE(ctl.Levels[5]->activeSelf());
  EXPECT_FALSE(ctl.Levels[4]->activeSelf());

  ctl.LevelComplete = false;
  w.step();
  EXPECT_EQ(calls.back(), 6);
}

struct OutsideCase {
  Pack pack;
  int stored;
};

class OutsidePackTest : public ::testing::TestWithParam<OutsideCase> {};

// The dispatch tests the pack's level numbers 1 .. N, not the entries of its table: a rule
// registered for a number outside the pack never runs.
TEST_P(OutsidePackTest, StoredLevelOutsideThePackRunsNoRule) {
  const OutsideCase c = GetParam();
  GameplayWorld w(c.pack, {}, c.stored);
  int calls = 0;
  // The rule carries the very number that is stored, so nothing but the range check can keep it
  // from running.
  w.controller().addRule({c.stored, "LEVEL_X", "Level_X", [&calls](play::LevelController&) { ++calls; }});
  w.step(2);
  EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Packs, OutsidePackTest,
                         ::testing::Values(OutsideCase{Pack::Beginner, 0}, OutsideCase{Pack::Beginner, 31},
                                           OutsideCase{Pack::Easy, -1}, OutsideCase{Pack::Normal, 21}));

TEST(LevelController, BeginnerTableNamesEveryLevelAndItsSet) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(3, 7)}, 3);
  const auto& rules = w.controller().rules();
  ASSERT_EQ(rules.size(), 30u);
  for (int n = 1; n <= 30; ++n) {
    EXPECT_EQ(rules[n - 1].level, n);
    EXPECT_EQ(rules[n - 1].name, "LEVEL_" + std::to_string(n));
    EXPECT_EQ(rules[n - 1].setName, "Level_" + std::to_string(n));
  }
  ASSERT_NE(w.controller().currentSet(), nullptr);
  EXPECT_EQ(w.controller().currentSet()->MovebleObject.size(), 7u);
  // No frame is stepped before the next check, so currentSet has to read the preference on each
  // call. It gives null for a level without a board, which callers must expect.
  w.world.prefs().setInt("BeginnerLevelNo", 4);  // a level without a board
  EXPECT_EQ(w.controller().currentSet(), nullptr);
}

// Every rule the Easy and Normal tables dispatch to sits under its own row's level, name and set.
TEST(LevelController, EasyAndNormalTablesFollowTheirRows) {
  for (Pack pack : {Pack::Easy, Pack::Normal}) {
    GameplayWorld w(pack, {}, 1);
    for (const play::RuleEntry& entry : w.controller().rules()) {
      const rules::LevelRow* row = w.info().row(entry.level);
      ASSERT_NE(row, nullptr) << entry.name;
      EXPECT_EQ(entry.name, row->rule);
      EXPECT_EQ(entry.setName, row->objectSet);
    }
  }
}

// ---- shared rule steps ----

struct LookCase {
  Pack pack;
  const char* look;
};

class CompletionPathTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(CompletionPathTest, FinishesEveryTileSlotAndFixedTileThenShowsNextALaterSecond) {
  const LookCase c = GetParam();
  // Three tiles, five trays and two fixed tiles, under a doubled set name to show that levelSet
  // finds a set by its name and not by its level number.
  GameplayWorld w(c.pack, {fixtureBoard(2, 3, -1, 2, "Level_2_2")}, 2);
  auto& ctl = w.controller();
  w.tile(2, 1).child(3).setActive(true);  // a stray WrongLook must go too
  const double start = w.world.time();
  // The tiles still lie on their trays: completionPath finishes the set without looking at
  // positions, so deciding that a level is solved is up to its caller. The invented key shows that
  // it stores the key it is handed.
  ctl.completionPath(*ctl.levelSet("Level_2_2"), "UnlockTestLevel3");

  EXPECT_TRUE(ctl.LevelComplete);
  EXPECT_EQ(w.prefInt("UnlockTestLevel3"), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(looks(w.tile(2, i)), c.look) << "tile " << i;
    EXPECT_FALSE(w.slot(2, i).activeSelf());
    EXPECT_EQ(w.tile(2, i).tag(), "MovebleObject");  // tags and colliders are the passes' business
  }
  for (int j = 0; j < 2; ++j) {
    // A fixed tile changes from its first child to its second on completion.
    EXPECT_FALSE(w.fixed(2, j).child(1).activeSelf());
    EXPECT_TRUE(w.fixed(2, j).child(2).activeSelf());
  }
  // EFFECTS: one clap copy and one copy of each particle template, held by id.
  ASSERT_TRUE(ctl.Clap[0].has_value());
  // Copies are reached through ids because they may be destroyed while the controller still holds
  // the entry; resolve then gives null instead of a dangling pointer.
  EXPECT_NE(w.world.resolve(*ctl.Clap[0]), nullptr);
  ASSERT_EQ(ctl.ParticleObject.size(), ctl.Particle.size());
  for (std::size_t i = 0; i < ctl.Particle.size(); ++i) {
    Entity* copy = w.world.resolve(*ctl.ParticleObject[i]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->get<ParticleEmitter>(), nullptr);
    EXPECT_EQ(copy->position(), ctl.Particle[i]->position());
  }
  EXPECT_EQ(w.sounds("clap"), 1);

  // Brackets the one-second wait: the button must stay hidden up to 0.95 s and be shown after a
  // further 0.1 s, which is six frames, at about 1.05 s.
  while (w.world.time() - start < 0.95) {
    w.step();
    ASSERT_FALSE(ctl.NextButton->activeSelf()) << "at " << w.world.time() - start;
  }
  w.stepSeconds(0.1f);
  EXPECT_TRUE(ctl.NextButton->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Packs, CompletionPathTest,
                         ::testing::Values(LookCase{Pack::Beginner, "R"}, LookCase{Pack::Easy, "M"},
                                           LookCase{Pack::Normal, "M"}));

TEST(SharedSteps, TrayAndSlotPassesFollowWhereTilesRest) {
  GameplayWorld w(Pack::Easy, {fixtureBoard(1, 3)}, 1);
  auto& ctl = w.controller();
  auto& set = *ctl.levelSet("Level_1");
  // Tile 2 leaves the set, so slot 2 lies beyond the slot pass's bound.
  set.MovebleObject.pop_back();

  Entity& t0 = w.tile(1, 0);
  Entity& t1 = w.tile(1, 1);
  t0.setPosition(w.slot(1, 1).position());  // another tile's slot counts the same
  // With two tiles left in the set, the slot pass looks at slots 0 and 1. This tile rests on slot
  // 2, so it must stay loose with its full-size collider.
  t1.setPosition(w.slot(1, 2).position());
  ctl.trayPass(set);
  ctl.slotPass(set);
  EXPECT_EQ(looks(t0), "M");
  EXPECT_EQ(t0.tag(), "StaticObject");
  EXPECT_EQ(colliderSize(t0), Vec3(0.5f, 1.0f, 0.5f));
  EXPECT_EQ(looks(t1), "I");
  EXPECT_EQ(t1.tag(), "MovebleObject");
  EXPECT_EQ(colliderSize(t1), Vec3(1.0f));

  // Back on a tray cell: loose again. While the pointer is held, neither pass changes anything.
  w.pressEmpty();
  // The passes look at isPress, which the press changes only when a frame runs.
  w.step();
  // Tray 4 is one of the two spare cells, as the three tiles start on trays 0 to 2. A tile need
  // not return to its own tray to come loose.
  t0.setPosition(w.tray(1, 4).position());
  ctl.trayPass(set);
  ctl.slotPass(set);
  EXPECT_EQ(t0.tag(), "StaticObject");
  w.world.pointerUp();
  w.step();
  t0.setPosition(w.tray(1, 4).position());
  ctl.trayPass(set);
  EXPECT_EQ(looks(t0), "I");
  EXPECT_EQ(t0.tag(), "MovebleObject");
  EXPECT_EQ(colliderSize(t0), Vec3(1.0f));
}

// ---- level end ----

struct NextCase {
  // The stored number before and after NEXT. On the last level it stays as it is and toSelect is
  // true: Beginner goes from 29 to 30, but 30 stays 30 and leads to level select.
  Pack pack;
  int stored;
  int after;
  bool toSelect;
};

class NextTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextTest, RaisesBelowTheLastLevelElseGoesToLevelSelect) {
  const NextCase c = GetParam();
  GameplayWorld w(c.pack, {}, c.stored);
  auto& ctl = w.controller();
  ctl.LevelComplete = true;
  ctl.NextButton->setActive(true);
  ctl.EFFECTS();
  // The ids are copied out because the controller may be gone with its scene after the step below,
  // and its entries with it.
  const EntityId clap = *ctl.Clap[0];
  const EntityId particle = *ctl.ParticleObject[1];
  w.world.destroy(w.world.resolve(*ctl.ParticleObject[0]));  // gone before NEXT: must be harmless
  w.step();

  const int clicks = w.sounds("click");
  ctl.NEXT();
  EXPECT_EQ(w.sounds("click"), clicks + 1);
  EXPECT_EQ(w.prefInt(w.info().levelKey), c.after);
  EXPECT_FALSE(ctl.NextButton->activeSelf());
  EXPECT_FALSE(ctl.LevelComplete);
  EXPECT_EQ(w.world.pendingScene(), c.toSelect ? w.info().selectScene : "");
  // NEXT just requests the scene change; this frame carries it out, and by its end the copies are
  // gone too.
  w.step();
  EXPECT_EQ(w.world.resolve(clap), nullptr);
  EXPECT_EQ(w.world.resolve(particle), nullptr);
  EXPECT_EQ(w.world.activeSceneName(), c.toSelect ? w.info().selectScene : w.info().gameplayScene);
  // The level select scene has no controller, so asking for one there would throw.
  if (!c.toSelect) {
    EXPECT_TRUE(w.controller().Levels[static_cast<std::size_t>(c.after - 1)]->activeSelf());
    EXPECT_FALSE(w.controller().Levels[static_cast<std::size_t>(c.stored - 1)]->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packs, NextTest,
    ::testing::Values(NextCase{Pack::Beginner, 2, 3, false}, NextCase{Pack::Beginner, 29, 30, false},
                      NextCase{Pack::Beginner, 30, 30, true}, NextCase{Pack::Easy, 29, 30, false},
                      NextCase{Pack::Easy, 30, 30, true}, NextCase{Pack::Normal, 19, 20, false},
                      NextCase{Pack::Normal, 20, 20, true}));

class NextBoundTest : public ::testing::TestWithParam<NextCase> {};

// Beginner and Easy take their last level from the number of roots, Normal from the fixed 20.
TEST_P(NextBoundTest, LastLevelWithOneRootMissing) {
  const NextCase c = GetParam();
  GameplayWorld w(c.pack, {}, c.stored);
  // With 29 roots, level 29 counts as the last one in Beginner and Easy, so the number stays and
  // level select is requested. Normal has 19 roots left but still goes from 19 to 20.
  w.controller().Levels.pop_back();
  w.controller().NEXT();
  EXPECT_EQ(w.prefInt(w.info().levelKey), c.after);
  EXPECT_EQ(w.world.pendingScene(), c.toSelect ? w.info().selectScene : "");
}

INSTANTIATE_TEST_SUITE_P(Packs, NextBoundTest,
                         ::testing::Values(NextCase{Pack::Beginner, 29, 29, true},
                                           NextCase{Pack::Easy, 29, 29, true},
                                           NextCase{Pack::Normal, 19, 20, false}));

TEST(LevelEnd, WithoutParticlesOnlyTheClapIsSpawnedAndDestroyed) {
  GameplayWorld w(Pack::Easy, {}, 1);
  auto& ctl = w.controller();
  ctl.Particle.clear();
  ctl.EFFECTS();
  ASSERT_TRUE(ctl.Clap[0].has_value());
  const EntityId clap = *ctl.Clap[0];
  // Without templates the entries stay empty, so NEXT must test an entry before it uses the id.
  for (const auto& copy : ctl.ParticleObject) EXPECT_FALSE(copy.has_value());
  ctl.NEXT();
  w.step();
  EXPECT_EQ(w.world.resolve(clap), nullptr);
}

struct LeaveCase {
  const char* button;
  const char* scene;
};

class LeaveTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveTest, LeavingRightAfterCompletionKeepsProgressAndNeverShowsNext) {
  const LeaveCase c = GetParam();
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2);
  // Set by hand as if level 1 had been completed. The key for level 3 is left out, so finding it
  // later proves that the completion stored it.
  w.world.prefs().setInt("UnlockBeginnerLevel2", 1);
  w.tile(2, 0).setPosition(w.slot(2, 0).position());
  w.tile(2, 1).setPosition(w.slot(2, 1).position());
  w.step();
  ASSERT_TRUE(w.controller().LevelComplete);

  const int clicks = w.sounds("click");
  w.click(c.button);
  EXPECT_EQ(w.sounds("click"), clicks + 1);
  w.step();
  EXPECT_EQ(w.world.activeSceneName(), c.scene);
  EXPECT_EQ(w.prefInt("BeginnerLevelNo"), 2);
  EXPECT_EQ(w.prefInt("UnlockBeginnerLevel2"), 1);
  EXPECT_EQ(w.prefInt("UnlockBeginnerLevel3"), 1);
  // Longer than the one-second wait for the next button, so a wait that outlived its scene would
  // show up here.
  w.stepSeconds(2.0f);
  // Tells the two cases apart: RETRY reloads the gameplay scene, which has this button, while BACK
  // ends in level select, which has none.
  if (Entity* next = w.world.findByPath("NextButton")) {
    EXPECT_FALSE(next->activeSelf());
    // A reloaded scene starts its board from the authored state.
    EXPECT_FALSE(w.controller().LevelComplete);
    EXPECT_EQ(w.tile(2, 0).position(), w.tray(2, 0).position());
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeaveTest,
                         ::testing::Values(LeaveCase{"RETRY", "Beginner"},
                                           LeaveCase{"BACK", "BeginnerPack"}));

TEST(LevelEnd, NextButtonGoesOnToTheNextBoard) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(1, 1), fixtureBoard(2, 2)}, 1);
  w.tile(1, 0).setPosition(w.slot(1, 0).position());
  w.step();
  ASSERT_TRUE(w.controller().LevelComplete);
  // The button can be clicked only after the one-second wait has shown it.
  w.stepSeconds(1.1f);
  w.click("NextButton/NEXT");
  EXPECT_EQ(w.prefInt("BeginnerLevelNo"), 2);
  EXPECT_EQ(w.controller().LevelNoText->text, "2 / 30");
  EXPECT_FALSE(w.controller().Levels[0]->activeSelf());
  EXPECT_TRUE(w.controller().Levels[1]->activeSelf());
  // The completed board keeps its finish out of sight.
  EXPECT_EQ(looks(w.tile(1, 0)), "R");
  EXPECT_FALSE(w.slot(1, 0).activeSelf());

  // A second completion in the same visit stores fresh copies in the same entries.
  auto& ctl = w.controller();
  // Read after NEXT has destroyed the first clap, so this relies on the entry keeping its old id
  // until the next completion overwrites it.
  const EntityId firstClap = *ctl.Clap[0];
  w.tile(2, 0).setPosition(w.slot(2, 0).position());
  w.tile(2, 1).setPosition(w.slot(2, 1).position());
  // One frame is enough to complete level 2, which also shows that NEXT cleared LevelComplete;
  // otherwise no rule would run.
  w.step();
  ASSERT_TRUE(ctl.LevelComplete);
  EXPECT_EQ(w.prefInt("UnlockBeginnerLevel3"), 1);
  EXPECT_EQ(w.sounds("clap"), 2);
  // The id must differ from the first one, as an entry left unchanged would point at a destroyed
  // copy and NEXT could not remove the new one.
  EXPECT_NE(*ctl.Clap[0], firstClap);
  EXPECT_NE(w.world.resolve(*ctl.Clap[0]), nullptr);
  ASSERT_EQ(ctl.ParticleObject.size(), ctl.Particle.size());
  for (const auto& copy : ctl.ParticleObject) EXPECT_NE(w.world.resolve(*copy), nullptr);
}

}  // namespace
}  // namespace tess::testing

/*
 * Drives tile dragging with simulated pointer events and checks the tile's position, looks, Move
 * flag and pick sound. Each test builds its own GameplayWorld, and an event is followed by a step
 * before its effect is read. The press frame lifts the tile, the next held frame shifts it up the
 * screen by scrnHeight, and later frames follow the pointer. The other tests cover how scrnHeight
 * is derived, release without a drag, placed tiles, and the two states that shut the pointer out:
 * another scene and a completed level.
 */
#include <gtest/gtest.h>

#include "gameplay_fixture.h"
#include "play/move_with_mouse.h"

namespace tess::testing {
namespace {

using packs::Pack;
using play::MoveWithMouse;

// Drops the depth that worldToScreen returns in z, since pointer events take only x and y.
Vec2 screenOf(engine::World& world, const Entity& e) {
  const Vec3 s = world.worldToScreen(e.position());
  return {s.x, s.y};
}

// The expected value is 15 percent of the height with the fraction cut off: 1080 gives 162.
struct HeightCase {
  int height;
  int scrnHeight;
};

class TileDragTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(TileDragTest, RidesScrnHeightAboveTheFingerFromTheFirstDrag) {
  const HeightCase c = GetParam();
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2, c.height * 16 / 9, c.height);
  Entity& tile = w.tile(2, 0);
  auto* drag = tile.get<MoveWithMouse>();
  EXPECT_EQ(drag->scrnHeight(), c.scrnHeight);

  // Both are taken before the press, because the lift to 0.6 changes where the tile projects on
  // the screen.
  const Vec3 p0 = tile.position();
  const Vec3 s0 = w.world.worldToScreen(p0);
  w.world.pointerDown(Vec2(s0.x, s0.y));
  w.step();
  // Press frame: no jump, only the lift and the moved look; one pick sound.
  EXPECT_TRUE(drag->Move);
  EXPECT_NEAR(tile.position().x, p0.x, 1e-5f);
  EXPECT_NEAR(tile.position().z, p0.z, 1e-5f);
  EXPECT_FLOAT_EQ(tile.position().y, 0.6f);
  EXPECT_EQ(looks(tile), "M");
  EXPECT_EQ(w.sounds("pick"), 1);

  // First drag, pointer still: the tile jumps ScrnHeight pixels up the screen at the press depth.
  const Vec3 offset = p0 - w.world.screenToWorld(Vec3(s0.x, s0.y - static_cast<float>(c.scrnHeight), s0.z));
  w.step();
  const Vec3 jumped = w.world.screenToWorld(s0) + offset;
  // Without a visible jump the two checks below would also pass for a tile that never moved.
  ASSERT_GT(glm::length(jumped - p0), 0.1f);
  EXPECT_NEAR(tile.position().x, jumped.x, 1e-4f);
  EXPECT_NEAR(tile.position().z, jumped.z, 1e-4f);
  EXPECT_FLOAT_EQ(tile.position().y, 0.6f);

  // It follows the pointer; the hover height does not build up.
  const Vec2 moved(s0.x + 40.0f, s0.y + 25.0f);
  w.world.pointerMove(moved);
  w.step(3);
  const Vec3 follow = w.world.screenToWorld(Vec3(moved.x, moved.y, s0.z)) + offset;
  EXPECT_NEAR(tile.position().x, follow.x, 1e-4f);
  EXPECT_NEAR(tile.position().z, follow.z, 1e-4f);
  EXPECT_FLOAT_EQ(tile.position().y, 0.6f);

  w.world.pointerUp();
  w.step();
  EXPECT_FALSE(drag->Move);
  EXPECT_EQ(w.sounds("pick"), 1);
}

// 1999 gives 299.85, so the expected 299 tells truncation from rounding.
INSTANTIATE_TEST_SUITE_P(Screens, TileDragTest,
                         ::testing::Values(HeightCase{1920, 288}, HeightCase{1080, 162},
                                           HeightCase{1999, 299}));

// 720 gives 108; a value recomputed after the resize to 1000 would be 150.
TEST(TileDrag, ScrnHeightIsTakenAtCreation) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2, 1280, 720);
  w.world.setScreenSize(1280, 1000);
  w.step();
  EXPECT_EQ(w.tile(2, 0).get<MoveWithMouse>()->scrnHeight(), 108);
}

// Multiplying this height by 15 before dividing by 100 gives 3,000,000,000, more than a 32-bit int
// holds.
TEST(TileDrag, ScrnHeightOfAHugeScreenDoesNotOverflow) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2, 1280, 200000000);
  EXPECT_EQ(w.tile(2, 0).get<MoveWithMouse>()->scrnHeight(), 30000000);
}

TEST(TileDrag, PressAndReleaseWithoutDragOnlyLiftsTheTile) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2);
  Entity& tile = w.tile(2, 1);
  const Vec3 p0 = tile.position();
  w.world.pointerDown(screenOf(w.world, tile));
  w.step();
  w.world.pointerUp();
  w.step();
  EXPECT_EQ(looks(tile), "M");
  EXPECT_NEAR(tile.position().x, p0.x, 1e-5f);
  EXPECT_NEAR(tile.position().z, p0.z, 1e-5f);
  EXPECT_EQ(w.sounds("pick"), 1);
  // Released, it falls back onto its tray cell and the tray pass makes it loose again.
  w.step(30);
  EXPECT_EQ(tile.position(), w.tray(2, 1).position());
  EXPECT_EQ(looks(tile), "I");
}

TEST(TileDrag, PlacedTileIsPickedUpLikeAnyOther) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2);
  Entity& tile = w.tile(2, 0);
  tile.setPosition(w.slot(2, 1).position());
  // Lets the slot pass tag the tile and mark it wrong, so the press starts from a placed tile.
  w.step(2);
  ASSERT_EQ(tile.tag(), "StaticObject");
  ASSERT_EQ(looks(tile), "W");
  w.world.pointerDown(screenOf(w.world, tile));
  w.step();
  EXPECT_TRUE(tile.get<MoveWithMouse>()->Move);
  EXPECT_EQ(looks(tile), "M");
  EXPECT_FLOAT_EQ(tile.position().y, 0.6f);
  EXPECT_EQ(w.sounds("pick"), 1);
}

TEST(TileDrag, DoesNothingOutsideTheGameplayScenes) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2, 1280, 720, "MainMenu");
  ASSERT_EQ(w.world.activeSceneName(), "MainMenu");
  Entity& tile = w.tile(2, 0);
  const Vec3 p0 = tile.position();
  w.world.pointerDown(screenOf(w.world, tile));
  w.step();
  w.world.pointerMove(screenOf(w.world, tile) + Vec2(100.0f, 100.0f));
  w.step(2);
  w.world.pointerUp();
  w.step();
  EXPECT_EQ(tile.position(), p0);
  EXPECT_EQ(looks(tile), "I");
  EXPECT_FALSE(tile.get<MoveWithMouse>()->Move);
  EXPECT_EQ(w.sounds("pick"), 0);
}

TEST(TileDrag, IgnoresThePointerOnceTheLevelIsComplete) {
  GameplayWorld w(Pack::Beginner, {fixtureBoard(2, 2)}, 2);
  Entity& tile = w.tile(2, 0);
  auto* drag = tile.get<MoveWithMouse>();
  w.world.pointerDown(screenOf(w.world, tile));
  w.step();
  ASSERT_TRUE(drag->Move);

  // A tile held at the moment of completion stops following and keeps Move set.
  w.controller().LevelComplete = true;
  const Vec3 held = tile.position();
  // The pointer moves along x alone, so comparing x is enough to show that the tile no longer
  // follows.
  w.world.pointerMove(screenOf(w.world, tile) + Vec2(80.0f, 0.0f));
  w.step();
  EXPECT_NEAR(tile.position().x, held.x, 1e-5f);
  w.world.pointerUp();
  w.step();
  EXPECT_TRUE(drag->Move);

  Entity& other = w.tile(2, 1);
  w.step(30);
  w.world.pointerDown(screenOf(w.world, other));
  w.step();
  w.world.pointerUp();
  w.step();
  EXPECT_EQ(looks(other), "I");
  EXPECT_FALSE(other.get<MoveWithMouse>()->Move);
  // The one sound is from the first press; pressing the other tile added none.
  EXPECT_EQ(w.sounds("pick"), 1);
}

}  // namespace
}  // namespace tess::testing

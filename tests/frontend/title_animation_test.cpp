#include <array>
#include <string>

#include "menu_world.h"

namespace tess::testing {
namespace {

constexpr std::size_t kTiles = frontend::AnimManager::kTiles;

class TitleAnimationTest : public MenuWorld {
 protected:
  void SetUp() override {
    open("MainMenu");
    for (std::size_t k = 0; k < kTiles; ++k) {
      tiles[k] = &at("Title/Tile_" + std::to_string(k));
      slots[k] = &at("Title/Slot_" + std::to_string(k));
      starts[k] = tiles[k]->position();
    }
  }

  // The one look child (1 IdleLook .. 4 MovedLook) that is on, or 0 when not exactly one is.
  static std::size_t look(const Entity& tile) {
    std::size_t on = 0;
    for (std::size_t child = 1; child <= 4; ++child) {
      if (!tile.child(child).activeSelf()) continue;
      if (on) return 0;
      on = child;
    }
    return on;
  }
  bool onSlot(std::size_t k) const { return positionsEqual(tiles[k]->position(), slots[k]->position()); }
  bool atStart(std::size_t k) const { return positionsEqual(tiles[k]->position(), starts[k]); }
  bool buttonsShown() { return at("PLAY").activeSelf() && at("SETTINGS").activeSelf(); }

  // Flights are one at a time: a tile leaves its start only once the one before it has landed.
  void expectOneFlightAtATime() {
    for (std::size_t k = 1; k < kTiles; ++k) {
      if (!atStart(k)) {
        EXPECT_TRUE(onSlot(k - 1)) << "tile " << k << " at " << world.time();
      }
    }
  }

  std::array<Entity*, kTiles> tiles{};
  std::array<Entity*, kTiles> slots{};
  std::array<Vec3, kTiles> starts{};
};

TEST_F(TitleAnimationTest, FirstVisitTimeline) {
  EXPECT_FALSE(buttonsShown());
  // Nothing moves until the first wait is over, one second after creation.
  while (world.time() < 1.0) {
    for (std::size_t k = 0; k < kTiles; ++k) ASSERT_TRUE(atStart(k));
    world.step(kDt);
  }
  world.step(kDt);
  EXPECT_NEAR(glm::length(tiles[0]->position() - starts[0]), 10.0f * kDt, 1e-4f);

  // The sixth landing shows the buttons; every tile is on its slot with RightLook.
  while (!at("PLAY").activeSelf()) {
    ASSERT_LT(world.time(), 30.0);
    expectOneFlightAtATime();
    EXPECT_FALSE(at("SETTINGS").activeSelf());
    world.step(kDt);
  }
  const double landed = world.time();
  EXPECT_TRUE(at("SETTINGS").activeSelf());
  for (std::size_t k = 0; k < kTiles; ++k) {
    EXPECT_TRUE(onSlot(k)) << k;
    EXPECT_EQ(look(*tiles[k]), 2u) << k;
  }

  // 0.1 s later the slots go and the tiles show MovedLook.
  while (slots[0]->activeSelf()) {
    ASSERT_LT(world.time(), landed + 1.0);
    world.step(kDt);
  }
  const double hidden = world.time();
  EXPECT_GE(hidden, landed + 0.1 - 1e-6);
  EXPECT_LT(hidden, landed + 0.1 + kDt);
  for (std::size_t k = 0; k < kTiles; ++k) {
    EXPECT_FALSE(slots[k]->activeSelf());
    EXPECT_EQ(look(*tiles[k]), 4u);
  }

  // One second after that the start picture is back.
  while (!slots[0]->activeSelf()) {
    ASSERT_LT(world.time(), hidden + 2.0);
    world.step(kDt);
  }
  const double reset = world.time();
  EXPECT_DOUBLE_EQ(reset, hidden + 1.0);
  for (std::size_t k = 0; k < kTiles; ++k) {
    EXPECT_TRUE(slots[k]->activeSelf());
    EXPECT_TRUE(atStart(k));
    EXPECT_EQ(look(*tiles[k]), 1u);
  }

  // And one second later the next flight starts; the buttons stay all along.
  while (world.time() < reset + 1.0) {
    world.step(kDt);
    ASSERT_TRUE(atStart(0)) << world.time();
    EXPECT_TRUE(buttonsShown());
  }
  world.step(kDt);
  EXPECT_FALSE(atStart(0));

  while (!onSlot(kTiles - 1)) {
    ASSERT_LT(world.time(), reset + 30.0);
    expectOneFlightAtATime();
    EXPECT_TRUE(buttonsShown());
    world.step(kDt);
  }
  EXPECT_TRUE(buttonsShown());
}

TEST_F(TitleAnimationTest, LongFrameNeverCarriesATilePastItsSlot) {
  stepUntil(1.0);  // the first flight is armed
  const float distance = glm::length(slots[0]->position() - starts[0]);
  ASSERT_GT(distance, 1.5f);

  world.step(0.125f);
  EXPECT_NEAR(glm::length(tiles[0]->position() - starts[0]), 1.25f, 1e-4f);

  world.step(30.0f);
  EXPECT_TRUE(positionsEqual(tiles[0]->position(), slots[0]->position()));
  EXPECT_TRUE(atStart(1));  // handed over this frame, it flies from the next
  world.step(kDt);
  EXPECT_NEAR(glm::length(tiles[1]->position() - starts[1]), 10.0f * kDt, 1e-4f);
  EXPECT_TRUE(onSlot(0));
}

TEST_F(TitleAnimationTest, LaterVisitsShowTheFinalPictureAndNothingMoves) {
  stepUntil(1.5);  // mid-flight when the player leaves
  open("LevelPacks");
  open("MainMenu");
  EXPECT_EQ(frontend::AnimManager::visits(), 2);
  for (std::size_t k = 0; k < kTiles; ++k) {
    tiles[k] = &at("Title/Tile_" + std::to_string(k));
    slots[k] = &at("Title/Slot_" + std::to_string(k));
  }
  const auto check = [&] {
    EXPECT_TRUE(buttonsShown());
    for (std::size_t k = 0; k < kTiles; ++k) {
      EXPECT_TRUE(onSlot(k)) << k;
      EXPECT_FALSE(slots[k]->activeSelf()) << k;
      EXPECT_EQ(look(*tiles[k]), 4u) << k;
    }
  };
  check();
  stepUntil(world.time() + 8.0);
  check();
}

// The title must read on common window shapes: every tile and slot on screen, the row above
// the play button and tile 0 leftmost.
TEST_F(TitleAnimationTest, TitleStaysOnScreenAboveTheButtons) {
  for (const auto& [w, h] :
       {std::pair{1280, 720}, std::pair{960, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
    world.setScreenSize(w, h);
    const ScreenRect play = component<UiElement>("PLAY").screenRect(w, h);
    float previousX = -1.0f;
    for (std::size_t k = 0; k < kTiles; ++k) {
      for (const Vec3& p : {slots[k]->position(), starts[k]}) {
        const Vec3 s = world.worldToScreen(p);
        EXPECT_GT(s.x, 40.0f) << w << "x" << h << " " << k;
        EXPECT_LT(s.x, static_cast<float>(w) - 40.0f) << w << "x" << h << " " << k;
        EXPECT_GT(s.y, play.max.y) << w << "x" << h << " " << k;
        EXPECT_LT(s.y, static_cast<float>(h) - 40.0f) << w << "x" << h << " " << k;
      }
      const float x = world.worldToScreen(slots[k]->position()).x;
      EXPECT_GT(x, previousX) << k;
      previousX = x;
    }
  }
}

}  // namespace
}  // namespace tess::testing

#include <array>
#include <cmath>
#include <string>

#include "boards/geometry.h"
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

// The title must read on common window shapes, and every tile, wherever it waits or flies,
// must touch nothing but its own slot: no other tile, no other slot, no shown button, no edge
// of the screen. Checked frame by frame through a whole cycle and into the next, when the
// buttons are shown while the tiles fly again.
TEST_F(TitleAnimationTest, TilesTouchNothingButTheirOwnSlot) {
  const std::pair<int, int> sizes[] = {{1280, 720}, {960, 720}, {1920, 1080}, {1024, 768}};
  const char* buttons[] = {"PLAY", "SETTINGS", "RATE", "SHARE", "MORE_GAMES"};
  constexpr float kGapPx = 4.0f;

  // The screen box of tile k's visual at its current position.
  const auto tileBox = [&](std::size_t k) {
    ScreenRect box{Vec2(1e9f), Vec2(-1e9f)};
    const Vec3 half = boards::kTileVisual * 0.5f;
    for (const float dx : {-half.x, half.x})
      for (const float dy : {-half.y, half.y})
        for (const float dz : {-half.z, half.z}) {
          const Vec3 s = world.worldToScreen(tiles[k]->position() + Vec3(dx, dy, dz));
          box.min = glm::min(box.min, Vec2(s));
          box.max = glm::max(box.max, Vec2(s));
        }
    return box;
  };
  const auto overlaps = [](const Vec3& a, const Vec3& b, float reach) {
    return std::abs(a.x - b.x) < reach && std::abs(a.z - b.z) < reach;
  };
  const float tileReach = boards::kTileVisual.x;
  const float slotReach = 0.5f * (boards::kTileVisual.x + boards::kTargetVisual.x);

  const auto checkFrame = [&] {
    for (std::size_t k = 0; k < kTiles; ++k) {
      const Vec3 p = tiles[k]->position();
      for (std::size_t j = 0; j < kTiles; ++j) {
        if (j == k) continue;
        ASSERT_FALSE(overlaps(p, tiles[j]->position(), tileReach))
            << "tiles " << k << " and " << j << " at " << world.time();
        if (slots[j]->activeSelf()) {
          ASSERT_FALSE(overlaps(p, slots[j]->position(), slotReach))
              << "tile " << k << " on slot " << j << " at " << world.time();
        }
      }
    }
    for (const auto& [w, h] : sizes) {
      world.setScreenSize(w, h);
      for (std::size_t k = 0; k < kTiles; ++k) {
        const ScreenRect box = tileBox(k);
        ASSERT_GT(box.min.x, 0.0f) << w << "x" << h << " tile " << k << " at " << world.time();
        ASSERT_LT(box.max.x, static_cast<float>(w)) << w << "x" << h << " tile " << k;
        ASSERT_LT(box.max.y, static_cast<float>(h)) << w << "x" << h << " tile " << k;
        for (const char* name : buttons) {
          if (!at(name).activeSelf()) continue;
          const ScreenRect b = component<UiElement>(name).screenRect(w, h);
          const bool apart = box.max.x + kGapPx < b.min.x || b.max.x + kGapPx < box.min.x ||
                             box.max.y + kGapPx < b.min.y || b.max.y + kGapPx < box.min.y;
          ASSERT_TRUE(apart) << w << "x" << h << " tile " << k << " under " << name << " at " << world.time();
        }
      }
    }
    world.setScreenSize(1280, 720);
  };

  // First cycle, reset, and the second cycle's flights up to the sixth landing.
  bool sawReset = false;
  while (!(sawReset && onSlot(kTiles - 1))) {
    ASSERT_LT(world.time(), 30.0);
    checkFrame();
    if (::testing::Test::HasFatalFailure()) return;
    world.step(kDt);
    if (buttonsShown() && atStart(kTiles - 1)) sawReset = true;
  }

  // Tile 0 is the leftmost slot on screen, and the row reads left to right.
  float previousX = -1.0f;
  for (std::size_t k = 0; k < kTiles; ++k) {
    const float x = world.worldToScreen(slots[k]->position()).x;
    EXPECT_GT(x, previousX) << k;
    previousX = x;
  }
}

}  // namespace
}  // namespace tess::testing

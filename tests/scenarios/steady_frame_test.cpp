// A steady frame allocates nothing: once a scene has settled, its frames run on the memory the
// first ones left behind, whether the board sits idle or a tile is carried about.
#include <gtest/gtest.h>

#include "content/game.h"
#include "engine/world.h"
#include "support/alloc_counter.h"

namespace tess {
namespace {

constexpr float kDt = 1.0f / 60.0f;

std::uint64_t allocationsIn(int frames, const std::function<void(int)>& frame) {
  const std::uint64_t before = testing::allocationCount();
  for (int i = 0; i < frames; ++i) frame(i);
  return testing::allocationCount() - before;
}

class SteadyFrame : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    content::registerGameScenes(world);
    world.prefs().setInt("BeginnerLevelNo", GetParam());
    world.loadScene("Beginner");
    for (int i = 0; i < 60; ++i) world.step(kDt);
  }
  engine::World world;
};

TEST_P(SteadyFrame, IdleBoardAllocatesNothing) {
  EXPECT_EQ(allocationsIn(120, [&](int) { world.step(kDt); }), 0u);
}

TEST_P(SteadyFrame, CarryingATileAllocatesNothing) {
  const Entity* tile = world.findByPath("Levels/Level_" + std::to_string(GetParam()) + "/Tile_0");
  ASSERT_NE(tile, nullptr);
  const Vec3 at = world.worldToScreen(tile->position());
  world.pointerDown({at.x, at.y});
  // Over the board and back, so every contact the carried tile makes has been made once.
  const auto carry = [&](int i) {
    world.pointerMove({at.x + static_cast<float>(i % 40) * 8.0f, at.y + 200.0f});
    world.step(kDt);
  };
  allocationsIn(80, carry);
  EXPECT_EQ(allocationsIn(120, carry), 0u);
}

INSTANTIATE_TEST_SUITE_P(Beginner, SteadyFrame, ::testing::Values(2, 12, 30));

TEST(SteadyMenuFrame, MenusAndLevelSelectsAllocateNothing) {
  for (const char* scene : {"MainMenu", "LevelPacks", "BeginnerPack", "EasyPack", "NormalPack"}) {
    engine::World world;
    content::registerGameScenes(world);
    world.loadScene(scene);
    // Long enough for the title animation to have gone round, and then round again.
    for (int i = 0; i < 600; ++i) world.step(kDt);
    EXPECT_EQ(allocationsIn(600, [&](int) { world.step(kDt); }), 0u) << scene;
  }
}

}  // namespace
}  // namespace tess

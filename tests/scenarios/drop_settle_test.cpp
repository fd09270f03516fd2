// Tiles let go off-centre over the real Beginner boards come to rest within a few frames: on a
// slot, on a tray cell or back where they came from, never hopping between two targets. This is
// what the board checker's spacing rule buys; here the engine and the contact rules prove it.
#include <gtest/gtest.h>

#include "boards/geometry.h"
#include "content/game.h"
#include "engine/world.h"
#include "play/level_controller.h"

namespace tess {
namespace {

constexpr float kDt = 1.0f / 60.0f;

bool restsOnATarget(const Vec3& p, const play::LevelObjectSet& set) {
  for (const auto* list : {&set.BlankObject, &set.DummyObject})
    for (const Entity* target : *list)
      if (positionsEqual(p, target->position())) return true;
  return false;
}

TEST(DropSettle, OffCentreDropsSettleOnATarget) {
  // Far enough off the slot's centre to touch a neighbour as well.
  const Vec2 offsets[] = {{0.64f, 0.0f}, {-0.62f, 0.3f}, {0.0f, -0.64f}, {0.6f, 0.6f}};
  for (int level = 1; level <= 30; ++level) {
    engine::World world;
    content::registerGameScenes(world);
    world.prefs().setInt("BeginnerLevelNo", level);
    world.loadScene("Beginner");
    world.step(kDt);
    world.step(kDt);
    const auto* controller = world.findComponent<play::LevelController>();
    ASSERT_NE(controller, nullptr);
    const play::LevelObjectSet* set = controller->currentSet();
    ASSERT_NE(set, nullptr);
    Entity& tile = *set->MovebleObject.front();
    for (const Entity* slot : set->BlankObject)
      for (const Vec2 offset : offsets) {
        const Vec3 over = slot->position() + Vec3(offset.x, boards::kHoverHeight, offset.y);
        tile.setPosition(over);
        for (int i = 0; i < 20; ++i) world.step(kDt);
        const Vec3 settled = tile.position();
        for (int i = 0; i < 5; ++i) world.step(kDt);
        SCOPED_TRACE("level " + std::to_string(level) + ", slot " + slot->name() + ", offset (" +
                     std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")");
        EXPECT_TRUE(positionsEqual(tile.position(), settled)) << "still moving";
        EXPECT_TRUE(restsOnATarget(tile.position(), *set)) << "came to rest on no slot or tray cell";
        if (controller->LevelComplete) break;  // level 1: its one tile completed the board
      }
  }
}

}  // namespace
}  // namespace tess

/*
 * Registers a builder under kDemoScene and returns that name, so a caller can register and then
 * load the scene by the result. The builder captures nothing, so it does not depend on the call
 * that registered it. It lays out a camera, a board in three grid rows, a tile held in the air, a
 * particle burst and a row of UI, sharing sizes, colours and grid positions with the content code.
 */
#include "demo_scene.h"

#include "content/geometry.h"
#include "content/tiles.h"

namespace tess::desktop {

std::string registerDemoScene(engine::World& world) {
  world.registerScene(kDemoScene, [](Engine& engine) {
    Entity& cam = engine.createEntity("Main Camera");
    cam.setPosition(content::kCameraPosition);
    cam.setRotation(
        glm::quatLookAt(glm::normalize(content::kCameraTarget - content::kCameraPosition), Vec3(0, 1, 0)));
    cam.add<Camera>().fovYDegrees = content::kCameraFovY;

    Entity& board = engine.createEntity("Board");
    const char* faces[] = {"12", "+", "3", "=", "15", "*", "-"};
    for (int i = 0; i < 7; ++i) {
      Entity& tile = content::makeTile(engine, &board, "Tile_" + std::to_string(i), faces[i],
                                       content::gridToWorld(2 + i, 1), "StaticObject");
      tile.add<BoxCollider>().size = content::kFixedTileCollider;
      // Seven tiles cycle through four looks: tiles 0 to 3 show looks 0 to 3, and tiles 4 to 6
      // start again at 0. The looks are children 1 to 4, hence the k + 1, and child 0 is left as
      // it was made.
      const int look = i % 4;
      for (int k = 0; k < 4; ++k) tile.child(static_cast<std::size_t>(k + 1)).setActive(k == look);
    }
    for (int i = 0; i < 3; ++i) {
      Entity& slot =
          content::makePlate(engine, &board, "Slot_" + std::to_string(i), content::gridToWorld(3 + 2 * i, 3),
                             "BlankObject", content::kSlotColour);
      slot.add<BoxCollider>().size = content::kTargetCollider;
    }
    for (int i = 0; i < 5; ++i) {
      const Vec3 at = content::gridToWorld(3 + i, 5);
      Entity& tray = content::makePlate(engine, &board, "Tray_" + std::to_string(i), at, "DummyCube",
                                        content::kTrayColour);
      tray.add<BoxCollider>().size = content::kTargetCollider;
      // Trays 0, 2 and 4 get a tile at the tray's own position, with faces 4, 6 and 8; the two
      // between stay empty.
      if (i % 2 == 0) {
        Entity& tile = content::makeTile(engine, &board, "Movable_" + std::to_string(i),
                                         std::to_string(i + 4), at, "MovebleObject");
        tile.add<BoxCollider>().size = content::kLooseTileCollider;
        tile.add<FallingBody>().restHeight = content::kRestHeight;
      }
    }
    Entity& held =
        content::makeTile(engine, &board, "Held", "7",
                          content::gridToWorld(8, 3) + Vec3(0, content::kHoverHeight, 0), "MovebleObject");
    // Swaps the look from child 1 to child 4, leaving one of the two showing.
    held.child(1).setActive(false);
    held.child(4).setActive(true);

    Entity& burst = engine.createEntity("Particle");
    burst.setPosition({0.0f, 1.0f, 0.5f});
    burst.add<ParticleEmitter>();

    Entity& ui = engine.createEntity("Canvas");
    Entity& label = engine.createEntity("LevelNoText", &ui);
    auto& text = label.add<TextLabel>();
    text.text = "1 / 30";
    text.rect = {{0.5f, 1.0f}, {0.0f, -50.0f}, {300.0f, 60.0f}};
    const char* buttons[] = {"BACK", "RETRY", "NEXT"};
    for (int i = 0; i < 3; ++i) {
      Entity& b = engine.createEntity(buttons[i], &ui);
      auto& button = b.add<Button>();
      button.label = buttons[i];
      // The offsets come to 110, 340 and 570; at 200 wide, the buttons keep a gap of 30.
      button.rect = {{0.0f, 1.0f}, {110.0f + 230.0f * static_cast<float>(i), -50.0f}, {200.0f, 64.0f}};
      button.interactable = i != 2;
    }
    Entity& s = engine.createEntity("Music", &ui);
    auto& slider = s.add<Slider>();
    slider.value = 0.6f;
    slider.rect = {{1.0f, 1.0f}, {-200.0f, -50.0f}, {300.0f, 40.0f}};
  });
  return kDemoScene;
}

}  // namespace tess::desktop

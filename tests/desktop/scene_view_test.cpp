/*
 * Checks collectScene, which turns a world into a SceneFrame: lists of solids, faces, UI items and
 * emitters, plus a camera. The fixture builds one small scene, and the tests change it through the
 * world and collect again, comparing the frame with the engine's own layout and projection. The
 * file also covers screenSignature, which tells when what can be clicked has changed, displayFace,
 * which picks the characters to draw, and the lighting of a slot below a tile in the air.
 */
#include "desktop/scene_view.h"

#include <gtest/gtest.h>

#include <set>

#include "boards/geometry.h"
#include "content/tiles.h"
#include "engine/world.h"

namespace tess::desktop {
namespace {

// A board seen from the game's camera: one tile showing RightLook, a slot, a hidden subtree,
// a button, a slider and a burst.
class SceneViewTest : public ::testing::Test {
 protected:
  // The order of creation matters: the tests expect the tile before the slot in the solids, and
  // the button before the slider in the UI list. The builder also fills in tileId, so the scene
  // has to be loaded before a test resolves the tile.
  void SetUp() override {
    world.registerScene("View", [this](Engine& e) {
      Entity& cam = e.createEntity("Camera");
      cam.setPosition(boards::kCameraPosition);
      cam.setRotation(
          glm::quatLookAt(glm::normalize(boards::kCameraTarget - boards::kCameraPosition), Vec3(0, 1, 0)));
      cam.add<Camera>().fovYDegrees = boards::kCameraFovY;
      Entity& tile = content::makeTile(e, nullptr, "Tile", "*", {1.3f, 0.0f, 0.0f}, "MovebleObject");
      tile.child(1).setActive(false);
      tile.child(2).setActive(true);
      content::makePlate(e, nullptr, "Slot", {-1.3f, 0.0f, 0.0f}, "BlankObject", content::kSlotColour);
      Entity& hidden = e.createEntity("Hidden");
      hidden.setActive(false);
      content::makeTile(e, &hidden, "Ghost", "9", {0.0f, 0.0f, 2.0f}, "StaticObject");
      Entity& b = e.createEntity("NEXT");
      auto& button = b.add<Button>();
      button.label = "NEXT";
      button.interactable = false;
      button.rect = {{1.0f, 0.0f}, {-120.0f, 60.0f}, {200.0f, 64.0f}};
      Entity& s = e.createEntity("Music");
      auto& slider = s.add<Slider>();
      slider.minValue = 0.0f;
      slider.maxValue = 2.0f;
      slider.value = 0.5f;
      e.createEntity("Burst").add<ParticleEmitter>();
      tileId = tile.id();
    });
    world.setScreenSize(1280, 720);
    world.loadScene("View");
    world.step(1.0f / 60.0f);
  }
  engine::World world;
  // Tests keep the id and resolve it to the entity when needed, rather than holding a pointer from
  // the builder.
  EntityId tileId = 0;
};

TEST_F(SceneViewTest, DrawsOnlyTheActiveLookOfVisibleTiles) {
  const SceneFrame f = collectScene(world, 1280, 720);
  ASSERT_EQ(f.solids.size(), 2u);  // the tile's one look and the slot; the hidden tile draws nothing
  const SolidItem& plate = f.solids[1];
  EXPECT_EQ(plate.shape, Shape::Plate);
  EXPECT_EQ(plate.colour, content::kSlotColour);
  const SolidItem& look = f.solids[0];
  EXPECT_EQ(look.shape, Shape::Box);
  EXPECT_EQ(look.colour, content::kRightColour);
  EXPECT_EQ(look.pattern, Pattern::Tick);
  // Column 3 of the model matrix is its translation, so the look must be drawn at its tile's
  // position.
  EXPECT_EQ(Vec3(look.model[3]), Vec3(1.3f, 0.0f, 0.0f));
}

TEST_F(SceneViewTest, TheScreenSignatureFollowsWhatThePointerCanReach) {
  const std::uint64_t before = screenSignature(world);
  // Moving a tile or a slider changes nothing the pointer can reach.
  world.resolve(tileId)->setPosition({0.0f, 0.6f, 0.0f});
  world.findByPath("Music")->get<Slider>()->value = 1.5f;
  EXPECT_EQ(screenSignature(world), before);
  // A button that hides itself does, and so does a requested scene.
  world.findByPath("NEXT")->setActive(false);
  const std::uint64_t hidden = screenSignature(world);
  EXPECT_NE(hidden, before);
  // The same scene is asked for again, so the signature must react to the request itself and not
  // just to a different scene name.
  world.loadScene("View");
  EXPECT_NE(screenSignature(world), hidden);
}

TEST_F(SceneViewTest, FaceInkStandsApartFromItsLook) {
  // The right look is dark: its face reads in light ink.
  EXPECT_GT(collectScene(world, 1280, 720).faces.at(0).colour.r, 0.9f);
  Entity& tile = *world.resolve(tileId);
  // Look 2, the right one, is left out because SetUp already shows it and it was checked above.
  // The red channel stands in for lightness: above 0.9 is light ink, below 0.3 dark.
  for (int look : {1, 3, 4}) {  // idle, wrong, moved: light looks, dark ink
    for (int i = 1; i <= 4; ++i) tile.child(static_cast<std::size_t>(i)).setActive(i == look);
    EXPECT_LT(collectScene(world, 1280, 720).faces.at(0).colour.r, 0.3f) << "look " << look;
  }
}

TEST_F(SceneViewTest, FaceLiesOnTopOfItsTileAndReadsAcrossTheScreen) {
  const SceneFrame f = collectScene(world, 1280, 720);
  ASSERT_EQ(f.faces.size(), 1u);
  const FaceItem& face = f.faces[0];
  // These bytes are the UTF-8 form of the multiplication sign; the tile was made with an asterisk.
  EXPECT_EQ(face.text, "\xc3\x97");
  EXPECT_NEAR(face.centre.y, boards::kTileVisual.y * 0.5f, 0.01f);
  // With the tile at height 0, its top is at half its height. The face must lie strictly above
  // that, by less than 0.01, or it would share a plane with the top and flicker.
  EXPECT_GT(face.centre.y, boards::kTileVisual.y * 0.5f);
  // Its reading direction goes right on the screen and its up goes up.
  const Vec3 c = f.camera.toScreen(face.centre, 1280, 720);
  const Vec3 r = f.camera.toScreen(face.centre + face.right * 0.3f, 1280, 720);
  const Vec3 u = f.camera.toScreen(face.centre + face.up * 0.3f, 1280, 720);
  // Each probe goes 0.3 world units from the centre. Right must gain over 10 pixels while staying
  // nearly level, and up must gain over 5, with screen y growing upwards.
  EXPECT_GT(r.x - c.x, 10.0f);
  EXPECT_NEAR(r.y, c.y, 3.0f);
  EXPECT_GT(u.y - c.y, 5.0f);
}

TEST_F(SceneViewTest, CameraAgreesWithTheEnginesProjection) {
  // Pointer picking uses World::worldToScreen; what is drawn must be where it is picked.
  const SceneFrame f = collectScene(world, 1280, 720);
  ASSERT_TRUE(f.camera.valid);
  // Points on both sides of the centre and at different heights, so an error in scale, tilt or
  // aspect would show. Depth is compared too, more tightly than the pixels.
  for (const Vec3 p :
       {Vec3(0.0f), Vec3(6.5f, 0.6f, 3.0f), Vec3(-7.0f, -0.2f, -4.0f), Vec3(1.3f, 0.18f, 0.0f)}) {
    const Vec3 mine = f.camera.toScreen(p, 1280, 720);
    const Vec3 engine = world.worldToScreen(p);
    EXPECT_NEAR(mine.x, engine.x, 0.01f);
    EXPECT_NEAR(mine.y, engine.y, 0.01f);
    EXPECT_NEAR(mine.z, engine.z, 0.001f);
  }
}

TEST_F(SceneViewTest, UiCarriesLayoutStateAndOrder) {
  // The world was set to 1280x720, but the frame is asked for at 1920x1080: the layout must follow
  // the size passed in.
  const SceneFrame f = collectScene(world, 1920, 1080);
  ASSERT_EQ(f.ui.size(), 2u);
  const UiItem& next = f.ui[0];
  EXPECT_EQ(next.kind, UiItem::Kind::Button);
  EXPECT_EQ(next.text, "NEXT");
  EXPECT_FALSE(next.interactable);
  // Both 1920 / 1280 and 1080 / 720 give 1.5.
  EXPECT_FLOAT_EQ(next.scale, 1.5f);
  const Entity* e = world.findByPath("NEXT");
  ASSERT_NE(e, nullptr);
  const ScreenRect want = e->get<Button>()->screenRect(1920, 1080);
  EXPECT_EQ(next.rect.min, want.min);
  EXPECT_EQ(next.rect.max, want.max);
  EXPECT_EQ(f.ui[1].kind, UiItem::Kind::Slider);
  // The slider runs from 0 to 2 and stands at 0.5, so it is a quarter full.
  EXPECT_FLOAT_EQ(f.ui[1].fraction, 0.25f);
  ASSERT_EQ(f.emitters.size(), 1u);
}

TEST(SceneView, FacesShowTimesAndMinusSigns) {
  EXPECT_EQ(displayFace("*"), "\xc3\x97");
  EXPECT_EQ(displayFace("-"), "\xe2\x88\x92");
  // The expected text is split because a hex escape takes in as many hex digits as follow:
  // unsplit, the 12 would become part of the last escape.
  EXPECT_EQ(displayFace("-12"),
            "\xe2\x88\x92"
            "12");
  EXPECT_EQ(displayFace("="), "=");
  EXPECT_EQ(displayFace("+"), "+");
}

// Four looks go into a set that must end up with four patterns, so two looks sharing one would
// fail. Which look has which pattern is not checked here.
TEST_F(SceneViewTest, EveryLookDrawsItsOwnPattern) {
  Entity* tile = world.resolve(tileId);
  ASSERT_NE(tile, nullptr);
  std::set<Pattern> patterns;
  for (std::size_t look = 1; look <= 4; ++look) {
    for (std::size_t k = 1; k <= 4; ++k) tile->child(k).setActive(k == look);
    const SceneFrame f = collectScene(world, 1280, 720);
    ASSERT_EQ(f.solids.size(), 2u) << look;
    ASSERT_EQ(f.faces.size(), 1u) << look;
    patterns.insert(f.solids[0].pattern);
  }
  EXPECT_EQ(patterns, (std::set<Pattern>{Pattern::None, Pattern::Tick, Pattern::Cross, Pattern::Outline}));
}

// A held tile over one of two slots: the slot it would land on is lit, and only while it is in the air.
TEST(SceneViewLanding, TheTargetUnderAHeldTileIsLit) {
  // The tile hovers at height 0.6, 0.2 to the side of the first slot's centre and 2.4 from the
  // second's, so the first is the one it would land on.
  engine::World world;
  world.registerScene("Held", [](Engine& e) {
    Entity& cam = e.createEntity("Camera");
    cam.setPosition(boards::kCameraPosition);
    cam.setRotation(
        glm::quatLookAt(glm::normalize(boards::kCameraTarget - boards::kCameraPosition), Vec3(0, 1, 0)));
    cam.add<Camera>();
    for (float x : {0.0f, 2.6f}) {
      Entity& slot =
          content::makePlate(e, nullptr, "Slot", {x, 0.0f, 0.0f}, "BlankObject", content::kSlotColour);
      slot.add<BoxCollider>().size = Vec3(0.3f, 0.1f, 0.3f);
    }
    Entity& tile = content::makeTile(e, nullptr, "Tile", "4", {0.2f, 0.6f, 0.1f}, "MovebleObject");
    tile.add<BoxCollider>();
    tile.add<FallingBody>().gravity = 0.0f;  // stays in the air, as a held tile does
  });
  world.loadScene("Held");
  world.step(1.0f / 60.0f);
  // Returns the plates' colours in drawing order, followed by one extra entry whose components are
  // 1 if the tile counts as airborne and 0 if not. Two slots therefore give three entries.
  const auto slotColours = [&] {
    std::vector<Vec4> out;
    bool tileAirborne = false;
    for (const SolidItem& s : collectScene(world, 1280, 720).solids) {
      if (s.shape == Shape::Plate) out.push_back(s.colour);
      if (s.shape == Shape::Box) tileAirborne = s.airborne;
    }
    out.push_back(Vec4(tileAirborne ? 1.0f : 0.0f));
    return out;
  };
  // The lit colour is the slot's own moved towards white by kLandingMix, with alpha 1. The
  // comparison is exact, so a change to how the view mixes it has to be made here as well.
  const Vec4 lit(glm::mix(Vec3(content::kSlotColour), Vec3(1.0f), kLandingMix), 1.0f);
  std::vector<Vec4> c = slotColours();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], lit);
  EXPECT_EQ(c[1], content::kSlotColour);
  EXPECT_EQ(c[2].x, 1.0f) << "the held tile's shadow falls straight down";

  // At rest nothing is lit.
  world.findByPath("Tile")->setPosition({0.2f, 0.0f, 0.1f});
  // Only the height changed, from 0.6 to 0, so the light goes out because the tile is down and not
  // because it moved aside.
  c = slotColours();
  EXPECT_EQ(c[0], content::kSlotColour);
  EXPECT_EQ(c[2].x, 0.0f);
}

}  // namespace
}  // namespace tess::desktop

// Physics contacts and falling bodies, pointer calls and picking, and the camera conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "probe.h"

namespace tess::engine {
namespace {

using testing::addTopDownCamera;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kFrame;
using testing::Log;
using testing::Probe;

// ---- contacts -----------------------------------------------------------------------------------

class Contacts : public ::testing::Test {
 protected:
  // A unit tile with a FallingBody resting at height 0 and a unit cell beside it.
  void SetUp() override {
    // Tile and Cell start at the same place, so a test moves Cell before its first step. Tile
    // alone has a FallingBody, which makes the pair count for contacts, and both carry a Probe
    // that writes to the same log.
    tile = &world.createEntity("Tile");
    tile->add<BoxCollider>();
    tile->add<FallingBody>();
    tile->add<Probe>(&log);
    cell = &world.createEntity("Cell");
    cell->add<BoxCollider>();
    cell->add<Probe>(&log);
  }
  World world;
  Log log;
  Entity* tile = nullptr;
  Entity* cell = nullptr;
};

TEST_F(Contacts, TouchOnlyWhenOverlappingBeyondTheTolerance) {
  // Two unit boxes overlap by 1 minus their distance. At 0.999 the overlap of 0.001 is a touch,
  // while at 0.99995 the overlap of 0.00005 is not, so the tolerance lies between those two.
  struct Case {
    float cellX;
    bool touches;
  };
  for (const Case c :
       {Case{0.5f, true}, Case{0.999f, true}, Case{1.0f, false}, Case{0.99995f, false}, Case{1.5f, false}}) {
    cell->setPosition({c.cellX, 0.0f, 0.0f});
    log.clear();
    world.step(kFrame);
    // A touch logs two lines, one from each side's Probe.
    EXPECT_EQ(log.with("begin").size(), c.touches ? 2u : 0u) << "cell at x = " << c.cellX;
    // Without this the next touching case would carry on the old contact and log no new begin.
    cell->setPosition({5.0f, 0.0f, 0.0f});  // apart again before the next case
    world.step(kFrame);
  }
}

TEST_F(Contacts, BeginStayEndNamingTheOther) {
  // The four steps are meant to give begin, stay, end and then nothing. The exact lists at the
  // bottom catch a call that is repeated, such as a second end in the last step.
  cell->setPosition({0.5f, 0.0f, 0.0f});
  world.step(kFrame);
  world.step(kFrame);
  cell->setPosition({3.0f, 0.0f, 0.0f});
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_THAT(log.with(" "), ::testing::IsSupersetOf({"Tile begin Cell", "Cell begin Tile", "Tile stay Cell",
                                                      "Cell stay Tile", "Tile end Cell", "Cell end Tile"}));
  EXPECT_THAT(log.with("Tile begin"), ElementsAre("Tile begin Cell"));
  EXPECT_THAT(log.with("Tile stay"), ElementsAre("Tile stay Cell"));
  EXPECT_THAT(log.with("Tile end"), ElementsAre("Tile end Cell"));
}

TEST_F(Contacts, TeleportInACallbackEndsTheContactNextStep) {
  cell->setPosition({0.5f, 0.0f, 0.0f});
  // The callback moves Tile away while contacts are being reported. The contact is not ended
  // within that step; the next step finds the boxes apart and tells both sides.
  tile->get<Probe>()->began = [](Probe& p, Entity&) { p.entity().setPosition({-4.0f, 0.0f, 0.0f}); };
  world.step(kFrame);
  // The trailing space in the filter leaves out "Cell begin Tile", where Tile is the last word.
  EXPECT_THAT(log.with("Tile "), ElementsAre("Tile begin Cell", "Tile update", "Tile late"));
  log.clear();
  world.step(kFrame);
  EXPECT_THAT(log.with("end"), ElementsAre("Tile end Cell", "Cell end Tile"));
}

TEST_F(Contacts, StaticScenerySkipsItselfAndDestroyedEntitiesEndSilently) {
  Entity& wall = world.createEntity("Wall");
  wall.add<BoxCollider>();
  // Wall covers x from 0.7 to 1.7 and Cell, once moved, from 0 to 1, so they do overlap. Tile ends
  // at 0.5 and stays clear of Wall.
  wall.setPosition({1.2f, 0.0f, 0.0f});  // overlaps Cell, not Tile; neither of the two falls
  cell->setPosition({0.5f, 0.0f, 0.0f});
  world.step(kFrame);
  // Wall has no Probe, so its name could reach the log just through a call made to Cell or Tile.
  EXPECT_THAT(log.with("Wall"), IsEmpty());
  EXPECT_THAT(log.with("begin"), ElementsAre("Tile begin Cell", "Cell begin Tile"));
  world.destroy(tile);
  world.step(kFrame);
  log.clear();
  world.step(kFrame);
  EXPECT_THAT(log.with("end"), IsEmpty());
}

TEST_F(Contacts, InactiveCollidersDoNotTouch) {
  // The boxes are made to overlap first, so that being inactive is the one reason left for the
  // silence.
  cell->setPosition({0.5f, 0.0f, 0.0f});
  cell->setActive(false);
  world.step(kFrame);
  EXPECT_THAT(log.with("begin"), IsEmpty());
}

TEST(InactiveParent, SilencesContactsAndPicksOfItsSubtree) {
  World world;
  Log log;
  addTopDownCamera(world);
  Entity& level = world.createEntity("Level");
  Entity& tile = world.createEntity("Tile", &level);
  tile.add<BoxCollider>();
  tile.add<FallingBody>();
  tile.add<Probe>(&log);
  world.createEntity("Cell").add<BoxCollider>();
  // Tile stays at its place throughout, so one screen position serves both halves of the test.
  const Vec2 over(world.worldToScreen(tile.position()));

  // Tile itself stays active here; it is the parent that is switched off. The press and release
  // are used up by this step and do not turn up after the parent is switched on again.
  level.setActive(false);
  world.pointerDown(over);
  world.pointerUp();
  world.step(kFrame);
  EXPECT_THAT(log.lines, IsEmpty());

  level.setActive(true);
  world.pointerDown(over);
  world.pointerUp();
  world.step(kFrame);
  // This also fixes the order within a step: contacts, then pointer calls, then update, then late
  // update.
  EXPECT_THAT(log.with("Tile "),
              ElementsAre("Tile begin Cell", "Tile press", "Tile release", "Tile update", "Tile late"));
}

TEST(ContactOrder, NearestContactActsLast) {
  World world;
  Log log;
  Entity& tile = world.createEntity("Tile");
  tile.add<BoxCollider>();
  tile.add<FallingBody>();
  tile.add<Probe>(&log);
  // The creation order Near, Far, Mid is neither rising nor falling in distance, so calls made in
  // creation order would fail. The expected order is by distance, 0.8, 0.5, 0.2, which lets the
  // nearest contact have the last word.
  for (const auto& [name, x] : {std::pair{"Near", 0.2f}, std::pair{"Far", 0.8f}, std::pair{"Mid", 0.5f}}) {
    Entity& e = world.createEntity(name);
    e.setPosition({x, 0.0f, 0.0f});
    e.add<BoxCollider>();
  }
  world.step(kFrame);
  EXPECT_THAT(log.with("begin"), ElementsAre("Tile begin Far", "Tile begin Mid", "Tile begin Near"));
}

TEST(ContactOrder, AnEntityDeactivatedByACallbackGetsNoMoreCalls) {
  World world;
  Log log;
  Entity& tile = world.createEntity("Tile");
  tile.add<BoxCollider>();
  tile.add<FallingBody>();
  // Far is reported first because it is further away, and this first Probe then switches the
  // entity off. The second Probe's call for Far, both calls for Near and the updates must all be
  // dropped, so a single line remains.
  tile.add<Probe>(&log).began = [](Probe& p, Entity&) { p.entity().setActive(false); };
  tile.add<Probe>(&log);  // second component on the same entity
  for (const auto& [name, x] : {std::pair{"Near", 0.2f}, std::pair{"Far", 0.8f}}) {
    Entity& e = world.createEntity(name);
    e.setPosition({x, 0.0f, 0.0f});
    e.add<BoxCollider>();
  }
  world.step(kFrame);
  EXPECT_THAT(log.with("Tile"), ElementsAre("Tile begin Far"));
}

// ---- falling bodies -----------------------------------------------------------------------------

TEST(FallingBodies, LandExactlyOnTheRestHeightAndStay) {
  World world;
  Entity& tile = world.createEntity("Tile");
  auto& body = tile.add<FallingBody>();
  body.restHeight = 0.25f;
  tile.setPosition({1.5f, 0.6f, -2.0f});
  float lastY = tile.position().y;
  bool landed = false;
  // Runs well past the landing, so the later frames show that the body stays put.
  for (int i = 0; i < 120; ++i) {
    world.step(kFrame);
    const Vec3 p = tile.position();
    // Height may not rise or drop below the rest height in any frame. Exact comparison is meant
    // here: the landing must set the height to 0.25 itself, not to something close to it.
    EXPECT_LE(p.y, lastY);
    EXPECT_GE(p.y, 0.25f);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.z, -2.0f);
    if (landed) {
      EXPECT_EQ(p.y, 0.25f) << "moved after landing, frame " << i;  // no jitter
    }
    // Set after the check above, so that check begins with the frame following the landing.
    landed = landed || p.y == 0.25f;
    lastY = p.y;
  }
  EXPECT_TRUE(landed);
  EXPECT_TRUE(body.atRest);
  EXPECT_EQ(body.velocity, 0.0f);
}

TEST(FallingBodies, MovingFromCodeRestartsTheFallFromRest) {
  World world;
  Entity& tile = world.createEntity("Tile");
  auto& body = tile.add<FallingBody>();
  tile.setPosition({0.0f, 5.0f, 0.0f});
  // Lets the body gather speed, so that speed kept after the move would show in the next step.
  for (int i = 0; i < 10; ++i) world.step(kFrame);
  const float fastFall = 5.0f - tile.position().y;
  tile.setPosition({0.0f, 5.0f, 0.0f});
  world.step(kFrame);
  const float firstStep = 5.0f - tile.position().y;
  // From rest, one step adds gravity * kFrame to the speed and then moves by that speed times
  // kFrame. Speed left over from the first fall would make the step longer.
  EXPECT_NEAR(firstStep, body.gravity * kFrame * kFrame, 1e-6f);
  // If speed grows evenly, ten steps cover 1 + 2 + ... + 10 = 55 times the first step, comfortably
  // above the factor of 10 asked for.
  EXPECT_GT(fastFall, 10 * firstStep);
}

// ---- pointer ------------------------------------------------------------------------------------

class Pointer : public ::testing::Test {
 protected:
  // Tile has a collider and no FallingBody: being picked by the pointer does not depend on physics
  // contacts.
  void SetUp() override {
    addTopDownCamera(world);
    tile = &world.createEntity("Tile");
    tile->add<BoxCollider>();
    tile->add<Probe>(&log);
  }
  // Gives the pixel of the entity's centre; the depth that worldToScreen returns as z is dropped.
  Vec2 over(const Entity& e) const { return Vec2(world.worldToScreen(e.position())); }
  // Keeps the order of the calls and leaves out update, late and contact lines, so tests can
  // compare the full list.
  std::vector<std::string> pointerCalls() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.find("press") != l.npos || l.find("drag") != l.npos || l.find("release") != l.npos)
        out.push_back(l);
    return out;
  }
  World world;
  Log log;
  Entity* tile = nullptr;
};

TEST_F(Pointer, PressDragReleaseEachInTheirOwnFrames) {
  // Pointer calls are queued up for the next step. The frame of the press reports a press and no
  // drag.
  world.pointerDown(over(*tile));
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Tile press"));
  EXPECT_TRUE(world.pointer().wentDown);
  EXPECT_TRUE(world.pointer().held);
  log.clear();
  // Two steps give two drags: the held entity is called in each frame, even in this first one
  // where the pointer has not moved.
  world.step(kFrame);
  world.pointerMove({10.0f, 10.0f});  // far off the tile: the drag still goes to it
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Tile drag", "Tile drag"));
  EXPECT_EQ(world.pointer().position, Vec2(10.0f, 10.0f));
  log.clear();
  world.pointerUp();
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Tile release"));
  EXPECT_TRUE(world.pointer().wentUp);
  EXPECT_FALSE(world.pointer().held);
  log.clear();
  // wentUp lasts for one step, so an idle step clears it.
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), IsEmpty());
  EXPECT_FALSE(world.pointer().wentUp);
}

TEST_F(Pointer, PressAndReleaseInOneFrame) {
  // Both events come before one step. Neither is lost: press and release are reported in that
  // order with no drag between them, both edge flags are set, and held already shows the final
  // state.
  world.pointerDown(over(*tile));
  world.pointerUp();
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Tile press", "Tile release"));
  EXPECT_TRUE(world.pointer().wentDown);
  EXPECT_TRUE(world.pointer().wentUp);
  EXPECT_FALSE(world.pointer().held);
}

TEST_F(Pointer, RayPicksTheNearestActiveCollider) {
  Entity& above = world.createEntity("Above");
  // Tile was created first, so choosing by creation order would pick Tile; Above wins because the
  // ray from the camera meets it first.
  above.setPosition({0.0f, 2.0f, 0.0f});  // between the camera and the tile
  above.add<BoxCollider>().size = Vec3(0.5f);
  above.add<Probe>(&log);
  Entity& aside = world.createEntity("Aside");
  aside.setPosition({3.0f, 0.0f, 0.0f});
  aside.add<BoxCollider>();
  aside.add<Probe>(&log);

  // Clears the log before each click, so the result holds the calls of that click alone.
  const auto pressAt = [&](Vec2 at) {
    log.clear();
    world.pointerDown(at);
    world.pointerUp();
    world.step(kFrame);
    return pointerCalls();
  };
  EXPECT_THAT(pressAt(over(*tile)), ElementsAre("Above press", "Above release"));
  above.setActive(false);
  EXPECT_THAT(pressAt(over(*tile)), ElementsAre("Tile press", "Tile release"));
  EXPECT_THAT(pressAt(over(aside)), ElementsAre("Aside press", "Aside release"));
  // Nothing lies under this corner of the screen, so the click reaches no one.
  EXPECT_THAT(pressAt({5.0f, 5.0f}), IsEmpty());
}

TEST_F(Pointer, UiElementsOnTopTakeThePressFirst) {
  Entity& panel = world.createEntity("Panel");
  // The panel is as large as the 1280 x 720 screen, so it lies over the pixel where Tile is drawn.
  panel.add<Panel>().rect.size = {1280.0f, 720.0f};
  panel.add<Probe>(&log);
  world.pointerDown(over(*tile));
  world.pointerUp();
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Panel press", "Panel release"));
  log.clear();
  // With blocking off, the panel gets no calls itself and the search goes on to the colliders.
  panel.get<Panel>()->blocksPointer = false;  // a see-through panel lets the press reach the tile
  world.pointerDown(over(*tile));
  world.pointerUp();
  world.step(kFrame);
  EXPECT_THAT(pointerCalls(), ElementsAre("Tile press", "Tile release"));
}

TEST(Buttons, ClickOnReleaseOverTheSameInteractableButton) {
  struct Case {
    const char* what;
    Vec2 releaseAt;
    bool interactable;
    bool deactivateOnPress;
    int clicks;
  };
  // The middle of the 1280 x 720 screen, where a button with its default rectangle lies.
  const Vec2 centre{640.0f, 360.0f};
  for (const Case c : {Case{"release over it", centre, true, false, 1},
                       Case{"release outside", {10.0f, 10.0f}, true, false, 0},
                       Case{"not interactable", centre, false, false, 0},
                       Case{"deactivated while held", centre, true, true, 0}}) {
    // A fresh world for each case keeps held buttons and pointer state from leaking into the next
    // one.
    World world;
    Entity& e = world.createEntity("PLAY");
    Button& button = e.add<Button>();
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.interactable = c.interactable;
    world.pointerDown(centre);
    // Press, move and release each get their own step, so the button has to remember the press
    // across frames. That leaves room to deactivate it while it is held.
    world.step(kFrame);
    if (c.deactivateOnPress) e.setActive(false);
    world.pointerMove(c.releaseAt);
    world.step(kFrame);
    world.pointerUp();
    world.step(kFrame);
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

TEST(Buttons, APressThatStartedElsewhereDoesNotClick) {
  World world;
  int clicks = 0;
  world.createEntity("OK").add<Button>().onClick = [&] { ++clicks; };
  // The press lands on empty screen and the release on the button. A click needs both on the same
  // button, so the count stays at zero.
  world.pointerDown({5.0f, 5.0f});
  world.step(kFrame);
  world.pointerMove({640.0f, 360.0f});
  world.pointerUp();
  world.step(kFrame);
  EXPECT_EQ(clicks, 0);
}

TEST(Sliders, ValueFollowsThePointerAlongTheTrack) {
  World world;
  Slider& slider = world.createEntity("Music").add<Slider>();
  // The slider is centred, so the track starts at 640 - 200 = 440. Pressing at x = 540 gives (540
  // - 440) / 400 = 0.25 in the very frame of the press.
  slider.rect.size = {400.0f, 40.0f};  // track from x = 440 to 840 on a 1280 x 720 screen
  world.pointerDown({540.0f, 360.0f});
  world.step(kFrame);
  EXPECT_FLOAT_EQ(slider.value, 0.25f);
  // (1000 - 440) / 400 = 1.4 is clamped to 1. The height no longer matters once the slider is
  // held.
  world.pointerMove({1000.0f, 500.0f});  // beyond the end, off the track
  world.step(kFrame);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);
  // The move still counts although the release comes in the same frame: (740 - 440) / 400 = 0.75.
  world.pointerMove({740.0f, 360.0f});
  world.pointerUp();
  world.step(kFrame);
  EXPECT_FLOAT_EQ(slider.value, 0.75f);
  // The slider covers y from 340 to 380. A press taken at x = 440 would set the value to 0, so an
  // unchanged 0.75 shows that it was ignored.
  world.pointerDown({440.0f, 300.0f});  // below the track: not pressed
  world.step(kFrame);
  EXPECT_FLOAT_EQ(slider.value, 0.75f);
}

// ---- camera -------------------------------------------------------------------------------------

class CameraMaths : public ::testing::Test {
 protected:
  // The camera is off centre and tilted 55 degrees down, so mixed-up axes or signs would show in
  // the results.
  void SetUp() override {
    Entity& cam = world.createEntity("Camera");
    cam.setPosition({1.0f, 12.0f, 9.0f});
    cam.setRotation(glm::angleAxis(glm::radians(-55.0f), Vec3(1.0f, 0.0f, 0.0f)));
    cam.add<Camera>().fovYDegrees = 40.0f;
  }
  World world;
};

TEST_F(CameraMaths, WorldToScreenAndBackRoundTrips) {
  for (const Vec3 p :
       {Vec3(0.0f), Vec3(7.5f, 0.6f, 3.5f), Vec3(-7.5f, 0.0f, -4.5f), Vec3(2.0f, 1.0f, -1.0f)}) {
    // The z of the screen point is its depth, and screenToWorld needs it: a pixel alone stands for
    // a whole ray.
    const Vec3 s = world.worldToScreen(p);
    const Vec3 back = world.screenToWorld(s);
    EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-4f) << p.x << "," << p.y << "," << p.z;
  }
}

TEST_F(CameraMaths, DepthIsTheDistanceAlongTheForwardAxisAndTheCentreLooksAhead) {
  const Entity& cam = *world.findByPath("Camera");
  // An unrotated camera looks along negative z, so its rotation applied to that axis gives the
  // viewing direction.
  const Vec3 forward = cam.rotation() * Vec3(0.0f, 0.0f, -1.0f);
  const Vec3 ahead = cam.position() + forward * 10.0f;
  // A point 10 units straight ahead must land on the screen's centre with z = 10: depth is in
  // world units, not scaled to a range from 0 to 1.
  const Vec3 s = world.worldToScreen(ahead);
  EXPECT_NEAR(s.x, 640.0f, 1e-3f);
  EXPECT_NEAR(s.y, 360.0f, 1e-3f);
  EXPECT_NEAR(s.z, 10.0f, 1e-4f);
  // Higher on the screen is further along the camera's up axis.
  const Vec3 up = cam.rotation() * Vec3(0.0f, 1.0f, 0.0f);
  // Screen y therefore grows upwards, measured from the bottom.
  EXPECT_GT(world.worldToScreen(ahead + up).y, 360.0f);
}

TEST_F(CameraMaths, ScreenToWorldIsAffineAtAFixedDepth) {
  const float depth = 13.0f;
  // The pixel (500, 340) is halfway between a and b, so at equal depth its world point must be
  // halfway too. c and d add the same 288 pixels to each; d ends at y = 888, above the 720 high
  // screen, so points off the screen must not be clamped.
  const Vec3 a = world.screenToWorld({100.0f, 80.0f, depth});
  const Vec3 b = world.screenToWorld({900.0f, 600.0f, depth});
  const Vec3 c = world.screenToWorld({100.0f, 80.0f + 288.0f, depth});
  const Vec3 d = world.screenToWorld({900.0f, 600.0f + 288.0f, depth});
  const Vec3 mid = world.screenToWorld({500.0f, 340.0f, depth});
  EXPECT_NEAR(glm::distance((a + b) * 0.5f, mid), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(c - a, d - b), 0.0f, 1e-4f);  // a screen offset is the same world offset
}

TEST(CameraMathsNoCamera, ConversionsPassThrough) {
  World world;
  EXPECT_EQ(world.mainCamera(), nullptr);
  // With no camera to project through, both conversions hand back the point unchanged, z included.
  EXPECT_EQ(world.worldToScreen({1.0f, 2.0f, 3.0f}), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(world.screenToWorld({1.0f, 2.0f, 3.0f}), Vec3(1.0f, 2.0f, 3.0f));
}

TEST(CameraMathsNoCamera, TheFirstActiveCameraIsTheMainOne) {
  World world;
  // The inactive camera is created first, so taking the first camera without looking at its state
  // would fail here.
  Entity& off = world.createEntity("Off");
  off.add<Camera>();
  off.setActive(false);
  Camera& on = world.createEntity("On").add<Camera>();
  EXPECT_EQ(world.mainCamera(), &on);
}

}  // namespace
}  // namespace tess::engine

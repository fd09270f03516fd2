/*
 * Checks the music entity of the intro scene: it asks for the main menu two seconds after
 * creation, survives scene loads, follows the stored volume and gives way to one that is already
 * there. A load is requested in one step and carried out in the next, so the tests look at
 * pendingScene() first and at activeSceneName() a step later.
 */
#include "frontend/background_sound.h"
#include "menu_world.h"

namespace tess::testing {
namespace {

class IntroTest : public MenuWorld {};

TEST_F(IntroTest, OpensTheMainMenuTwoSecondsAfterStartAndKeepsTheMusic) {
  open("Intro");  // created at engine time 0
  Entity& music = at("Music");
  const EntityId musicId = music.id();
  EXPECT_TRUE(world.keptAcrossLoads(music));

  // Stops at 127/64 = 1.984375, the last frame before the call is due, so an early call would show
  // here.
  stepUntil(2.0 - kDt);
  EXPECT_EQ(world.pendingScene(), "");
  EXPECT_EQ(world.activeSceneName(), "Intro");

  world.step(kDt);  // engine time 2.0: the delayed call asks for the main menu
  EXPECT_EQ(world.time(), 2.0);
  EXPECT_EQ(world.pendingScene(), "MainMenu");
  EXPECT_EQ(world.activeSceneName(), "Intro");

  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_NE(world.resolve(musicId), nullptr);

  // The delayed call fires once.
  stepUntil(6.0);
  EXPECT_EQ(world.pendingScene(), "");
}

TEST_F(IntroTest, VolumeFollowsTheStoredMusicEveryFrame) {
  prefs().setFloat("Music", 0.25f);
  open("Intro");
  auto& source = component<AudioSource>("Music");
  EXPECT_FLOAT_EQ(source.volume, 0.25f);
  prefs().setFloat("Music", 0.5f);
  world.step(kDt);
  EXPECT_FLOAT_EQ(source.volume, 0.5f);
}

TEST_F(IntroTest, AbsentMusicKeyPlaysSilently) {
  open("Intro");
  EXPECT_FLOAT_EQ(component<AudioSource>("Music").volume, 0.0f);
}

TEST_F(IntroTest, SecondMusicEntityDestroysItselfAndNeverOpensTheMainMenu) {
  open("Intro");
  const EntityId first = at("Music").id();
  // The menu is asked for at 2.0 and becomes active one step later, at 2.015625.
  stepUntil(2.0 + 2 * kDt);
  ASSERT_EQ(world.activeSceneName(), "MainMenu");

  open("Intro");  // its music entity finds the first one
  // Three seconds outlast the two-second delay, so a call left over from the duplicate would show.
  stepUntil(world.time() + 3.0);
  EXPECT_EQ(world.activeSceneName(), "Intro");
  EXPECT_EQ(world.pendingScene(), "");
  const auto background = world.findWithTag("Background");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0]->id(), first);

  // The duplicate was never kept: the next load leaves only the first.
  open("LevelPacks");
  ASSERT_EQ(world.findWithTag("Background").size(), 1u);
  EXPECT_EQ(world.findWithTag("Background")[0]->id(), first);
}

// Neither counts as the first when both appear in the same load, so no tagged entity is left after
// one step. Running on to 4.0 passes the two-second mark and shows that no delayed call outlived
// them.
TEST_F(IntroTest, TwoMusicEntitiesCreatedTogetherBothGo) {
  world.registerScene("TwoMusic", [](Engine& engine) {
    for (const char* name : {"MusicA", "MusicB"}) {
      Entity& e = engine.createEntity(name);
      e.setTag("Background");
      e.add<AudioSource>().clip = "music";
      e.add<frontend::BackgroundSound>();
    }
  });
  open("TwoMusic");
  EXPECT_TRUE(world.findWithTag("Background").empty());
  stepUntil(4.0);
  EXPECT_EQ(world.activeSceneName(), "TwoMusic");
  EXPECT_EQ(world.pendingScene(), "");
}

}  // namespace
}  // namespace tess::testing

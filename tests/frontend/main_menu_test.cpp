#include "frontend/main_menu_manager.h"
#include "menu_world.h"

namespace tess::testing {
namespace {

using content::kDefaultMusicVolume;
using content::kDefaultSoundVolume;

class MainMenuTest : public MenuWorld {
 protected:
  Slider& music() { return component<Slider>("SettingsPanel/Music"); }
  Slider& sound() { return component<Slider>("SettingsPanel/Sound"); }
  // A later visit of the run shows PLAY and SETTINGS at once.
  void openRevealed() {
    open("MainMenu");
    open("MainMenu");
  }
};

TEST_F(MainMenuTest, AVolumeChosenOnTheFirstVisitOpensAsChosenOnTheNext) {
  open("MainMenu");
  EXPECT_FLOAT_EQ(music().value, kDefaultMusicVolume);
  EXPECT_FLOAT_EQ(sound().value, kDefaultSoundVolume);
  EXPECT_FLOAT_EQ(prefs().getFloat("Music"), kDefaultMusicVolume);  // stored from the first frame
  EXPECT_FLOAT_EQ(prefs().getFloat("Sound"), kDefaultSoundVolume);
  EXPECT_FALSE(prefs().hasInt("FirstTime"));
  music().value = 0.3f;
  world.step(kDt);

  // "FirstTime" is written at the second creation, as it always was; the choice survives it.
  open("MainMenu");
  EXPECT_EQ(prefs().getInt("FirstTime"), 1);
  EXPECT_FLOAT_EQ(music().value, 0.3f);
  EXPECT_FLOAT_EQ(sound().value, kDefaultSoundVolume);
  EXPECT_FLOAT_EQ(prefs().getFloat("Music"), 0.3f);

  open("MainMenu");
  EXPECT_FLOAT_EQ(music().value, 0.3f);
}

TEST_F(MainMenuTest, SoundMutedBeforeFirstTimeStaysMuted) {
  open("MainMenu");
  sound().value = 0.0f;
  world.step(kDt);
  ASSERT_FLOAT_EQ(prefs().getFloat("Sound"), 0.0f);

  for (int visit = 2; visit <= 3; ++visit) {
    open("MainMenu");
    EXPECT_FLOAT_EQ(sound().value, 0.0f) << "visit " << visit;
    EXPECT_FLOAT_EQ(prefs().getFloat("Sound"), 0.0f) << "visit " << visit;
    EXPECT_FLOAT_EQ(music().value, kDefaultMusicVolume) << "visit " << visit;
    // A zero never sets "FirstTime": stores written by either version read alike.
    EXPECT_FALSE(prefs().hasInt("FirstTime")) << "visit " << visit;
  }
}

TEST_F(MainMenuTest, OnlyAStoreHoldingBothVolumesOpensAtStoredValues) {
  // One volume alone (a store cut short) is not a choice of both: the authored values stand.
  prefs().setFloat("Music", 0.2f);
  open("MainMenu");
  EXPECT_FLOAT_EQ(music().value, kDefaultMusicVolume);
  EXPECT_FLOAT_EQ(sound().value, kDefaultSoundVolume);
}

TEST_F(MainMenuTest, OnceFirstTimeIsSetAStoredZeroIsShown) {
  prefs().setInt("FirstTime", 1);
  prefs().setFloat("Music", 0.0f);
  prefs().setFloat("Sound", 0.6f);
  open("MainMenu");
  EXPECT_FLOAT_EQ(music().value, 0.0f);
  EXPECT_FLOAT_EQ(sound().value, 0.6f);
  EXPECT_EQ(prefs().getInt("FirstTime"), 1);
}

TEST_F(MainMenuTest, MusicVolumeFollowsTheSliderFromTheNextFrameInEveryScene) {
  open("Intro");
  stepUntil(2.0 + 2 * kDt);
  ASSERT_EQ(world.activeSceneName(), "MainMenu");
  auto& source = component<AudioSource>("Music");
  EXPECT_FLOAT_EQ(source.volume, kDefaultMusicVolume);

  music().value = 0.3f;
  world.step(kDt);
  EXPECT_FLOAT_EQ(prefs().getFloat("Music"), 0.3f);
  EXPECT_FLOAT_EQ(source.volume, kDefaultMusicVolume);  // the music read the store earlier in the frame
  world.step(kDt);
  EXPECT_FLOAT_EQ(source.volume, 0.3f);

  open("LevelPacks");
  steps(10);
  EXPECT_FLOAT_EQ(source.volume, 0.3f);
}

TEST_F(MainMenuTest, PlayClicksAndOpensThePackChoiceTheClickEndsWithTheMenu) {
  openRevealed();
  click("PLAY");
  EXPECT_EQ(clicksAlive(), 1);
  EXPECT_EQ(world.pendingScene(), "LevelPacks");
  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), "LevelPacks");
  EXPECT_EQ(clicksAlive(), 0);
}

TEST_F(MainMenuTest, SettingsOpensAndBackClosesThePanel) {
  openRevealed();
  Entity& panel = at("SettingsPanel");
  EXPECT_FALSE(panel.activeSelf());
  click("SETTINGS");
  EXPECT_TRUE(panel.activeSelf());
  // The shown panel covers the button, so the second press goes to the handler itself.
  component<frontend::MainMenuManager>("Menu").SETTINGS();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(clicksAlive(), 2);
  click("SettingsPanel/BACK");
  EXPECT_FALSE(panel.activeSelf());
  // With the panel hidden, BACK only plays the click.
  component<frontend::MainMenuManager>("Menu").BACK();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(clicksAlive(), 4);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

struct LinkCase {
  const char* button;
  const char* opened;  // null: the button shares instead
  double clickLifetime;
};

class MainMenuLinkTest : public MainMenuTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(MainMenuLinkTest, HandsTheRightAddressToThePlatformAndStays) {
  const LinkCase& c = GetParam();
  open("MainMenu");
  click(c.button);
  if (c.opened) {
    EXPECT_EQ(platform.opened, std::vector<std::string>{c.opened});
    EXPECT_TRUE(platform.shared.empty());
  } else {
    EXPECT_TRUE(platform.opened.empty());
    ASSERT_EQ(platform.shared.size(), 1u);
    EXPECT_EQ(platform.shared[0].first, "Tessarin");
    EXPECT_EQ(platform.shared[0].second, "https://shop.test.org/store/apps/details?id=org.test.tessarin");
  }
  // The click copy goes after its lifetime; the menu stays.
  const double clicked = world.time();
  EXPECT_EQ(clicksAlive(), 1);
  stepUntil(clicked + c.clickLifetime - 2 * kDt);
  EXPECT_EQ(clicksAlive(), 1);
  stepUntil(clicked + c.clickLifetime + 2 * kDt);
  EXPECT_EQ(clicksAlive(), 0);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_EQ(world.pendingScene(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MainMenuLinkTest,
    ::testing::Values(LinkCase{"RATE", "https://shop.test.org/store/apps/details?id=org.test.tessarin", 1.0},
                      LinkCase{"MORE_GAMES",
                               "https://shop.test.org/store/apps/developer?id=Test%20%26%20Sons", 0.5},
                      LinkCase{"SHARE", nullptr, 0.5}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.button); });

TEST_F(MainMenuTest, EveryMenuKeepsTheScreenAwake) {
  for (const char* scene : {"MainMenu", "LevelPacks", "BeginnerPack", "EasyPack", "NormalPack"}) {
    world.setNeverSleep(false);
    open(scene);
    EXPECT_TRUE(world.neverSleep()) << scene;
  }
}

}  // namespace
}  // namespace tess::testing

/*
 * Drives the pack choice and the three level-select menus and checks which buttons they enable,
 * what they leave in the integer prefs and which scene they ask for. The PackSelectTest cases run
 * once for each row of kPacks and build their keys and scene names from GetParam(). click() takes
 * two steps and leaves a requested load pending, so one more step is needed before
 * activeSceneName() changes.
 */
#include <map>
#include <string>

#include "frontend/level_packs_manager.h"
#include "frontend/pack_select_manager.h"
#include "menu_world.h"

namespace tess::testing {
namespace {

// One level-select menu. The level number is appended to unlockPrefix, so level 4 of the easy pack
// has the key "UnlockEasyLevel4"; buttons is the number of entries under "Levels", counted from 1.
struct PackCase {
  const char* scene;
  const char* unlockPrefix;
  const char* levelKey;
  const char* gameplay;
  int buttons;
};

const PackCase kPacks[] = {{"BeginnerPack", "UnlockBeginnerLevel", "BeginnerLevelNo", "Beginner", 30},
                           {"EasyPack", "UnlockEasyLevel", "EasyLevelNo", "Easy", 30},
                           {"NormalPack", "UnlockNormalLevel", "NormalLevelNo", "Normal", 20}};

// Copies the integer prefs into a map so that two snapshots compare whole: a key added, removed or
// changed makes them differ. Float prefs such as the volumes are not covered.
std::map<std::string, int> intPrefs(const Prefs& prefs) {
  std::map<std::string, int> all;
  prefs.forEachInt([&](const std::string& key, int value) { all[key] = value; });
  return all;
}

class PackSelectTest : public MenuWorld, public ::testing::WithParamInterface<PackCase> {
 protected:
  PackSelectTest() {
    // The gameplay scenes are not the menus' business: empty stand-ins make the loads visible.
    for (const PackCase& p : kPacks) world.registerScene(p.gameplay, [](Engine&) {});
  }
  std::string key(int level) const { return GetParam().unlockPrefix + std::to_string(level); }
  Button& button(int level) { return component<Button>("Levels/LEVEL_" + std::to_string(level)); }
  // Looks each button up anew and lists levels in ascending order, so expected vectors must be
  // ascending too.
  std::vector<int> interactable() {
    std::vector<int> on;
    for (int n = 1; n <= GetParam().buttons; ++n)
      if (button(n).interactable) on.push_back(n);
    return on;
  }
};

TEST_P(PackSelectTest, FreshStoreOffersOnlyLevelOne) {
  open(GetParam().scene);
  EXPECT_EQ(interactable(), std::vector<int>{1});
  // The test stores nothing itself, so this 1 was written by the menu on opening.
  EXPECT_EQ(prefs().getInt(key(1)), 1);
  for (int n = 1; n <= GetParam().buttons; ++n) EXPECT_EQ(button(n).label, std::to_string(n));
}

TEST_P(PackSelectTest, OnlyAKeyOfExactlyOneEnablesItsButtonReadEveryFrame) {
  // Neither 2 nor -1 unlocks a level, so a test for nonzero or positive would fail here. The key
  // of the last button checks the end of the range.
  prefs().setInt(key(2), 2);
  prefs().setInt(key(3), -1);
  prefs().setInt(key(4), 1);
  prefs().setInt(key(GetParam().buttons), 1);
  open(GetParam().scene);
  EXPECT_EQ(interactable(), (std::vector<int>{1, 4, GetParam().buttons}));

  // Changed while the menu is open: one step turns 4 off and 5 on without a reload.
  prefs().setInt(key(5), 1);
  prefs().setInt(key(4), 0);
  world.step(kDt);
  EXPECT_EQ(interactable(), (std::vector<int>{1, 5, GetParam().buttons}));
}

TEST_P(PackSelectTest, LevelButtonOverwritesTheStoredLevelAndOpensThePack) {
  prefs().setInt(key(3), 1);
  prefs().setInt(GetParam().levelKey, 7);
  open(GetParam().scene);
  click("Levels/LEVEL_3");
  EXPECT_EQ(prefs().getInt(GetParam().levelKey), 3);
  EXPECT_EQ(world.pendingScene(), GetParam().gameplay);
  EXPECT_EQ(clicksAlive(), 1);
  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), GetParam().gameplay);
}

TEST_P(PackSelectTest, LockedButtonDoesNothing) {
  prefs().setInt(GetParam().levelKey, 7);
  open(GetParam().scene);
  click("Levels/LEVEL_2");
  EXPECT_EQ(prefs().getInt(GetParam().levelKey), 7);
  EXPECT_EQ(world.pendingScene(), "");
  EXPECT_EQ(clicksAlive(), 0);
}

TEST_P(PackSelectTest, BackChangesNoKeyAndReturnsToThePackChoice) {
  prefs().setInt(GetParam().levelKey, 4);
  prefs().setInt(key(2), 1);
  open(GetParam().scene);
  // Taken after opening, so the menu's own write of the level 1 key is in both snapshots.
  const auto before = intPrefs(prefs());
  click("BACK");
  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), "LevelPacks");
  EXPECT_EQ(intPrefs(prefs()), before);
}

TEST_P(PackSelectTest, HandlersExistForLevelsOneToFifty) {
  open(GetParam().scene);
  auto& menu = component<frontend::PackSelectManager>("Menu");
  // Names must match exactly: numbers outside 1 to 50, a leading zero, a missing number, trailing
  // characters and lower case all give an empty handler.
  for (const char* name :
       {"LEVEL_0", "LEVEL_51", "LEVEL_07", "LEVEL_", "LEVEL_3x", "LEVEL_-1", "level_3", "NEXT"})
    EXPECT_FALSE(menu.handler(name)) << name;
  ASSERT_TRUE(menu.handler("BACK"));
  // Exists for each pack although none has more than 30 buttons. Calling it stores the level and
  // requests the scene at once, with no step between.
  const auto level50 = menu.handler("LEVEL_50");
  ASSERT_TRUE(level50);
  level50();  // tests nothing: the button is the only gate
  EXPECT_EQ(prefs().getInt(GetParam().levelKey), 50);
  EXPECT_EQ(world.pendingScene(), GetParam().gameplay);
}

INSTANTIATE_TEST_SUITE_P(Packs, PackSelectTest, ::testing::ValuesIn(kPacks),
                         [](const ::testing::TestParamInfo<PackCase>& p) {
                           // The scene name ends the test name, as in
                           // Packs/PackSelectTest.LockedButtonDoesNothing/EasyPack; googletest
                           // needs it unique and free of spaces and punctuation.
                           return std::string(p.param.scene);
                         });

// The menu keeps as many buttons as its scene gives it, whatever the pack holds: a Normal menu
// with a 21st button shows it once Normal level 20 is completed, and a short menu only ever
// touches its own entries.
class LevelSelectSizeTest : public MenuWorld {};

TEST_F(LevelSelectSizeTest, KeepsAsManyButtonsAsTheSceneGives) {
  for (const int count : {21, 3}) {
    // count is captured by value because the builder runs at open(), after the loop has ended.
    world.registerScene("Custom" + std::to_string(count), [count](Engine& engine) {
      Entity& e = engine.createEntity("Menu");
      auto& menu = e.add<frontend::NormalPackManager>();
      auto& click = engine.createTemplate("ButtonClick");
      click.add<AudioSource>().clip = "click";
      menu.ButtonClick = &click;
      for (int n = 1; n <= count; ++n) {
        auto& b = engine.createEntity("LEVEL_" + std::to_string(n), &e).add<Button>();
        b.interactable = false;
        // Order matters: the entry at index n - 1 stands for level n.
        menu.LevelsButton.push_back(&b);
      }
    });
  }
  prefs().setInt("UnlockNormalLevel21", 1);
  prefs().setInt("UnlockNormalLevel20", 1);

  open("Custom21");
  auto& menu = component<frontend::PackSelectManager>("Menu");
  std::vector<int> on;
  for (int n = 1; n <= 21; ++n)
    if (menu.LevelsButton[static_cast<std::size_t>(n - 1)]->interactable) on.push_back(n);
  EXPECT_EQ(on, (std::vector<int>{1, 20, 21}));

  // The keys for levels 20 and 21 are still set, but a menu of three entries has nothing for them
  // to enable.
  open("Custom3");
  auto& shortMenu = component<frontend::PackSelectManager>("Menu");
  ASSERT_EQ(shortMenu.LevelsButton.size(), 3u);
  EXPECT_TRUE(shortMenu.LevelsButton[0]->interactable);
  EXPECT_FALSE(shortMenu.LevelsButton[1]->interactable);
  EXPECT_FALSE(shortMenu.LevelsButton[2]->interactable);
}

class PackChoiceTest : public MenuWorld {};

TEST_F(PackChoiceTest, PackButtonsOpenTheirMenusAndBackReturns) {
  const std::pair<const char*, const char*> cases[] = {{"BEGINNER_PACK", "BeginnerPack"},
                                                       {"EASY_PACK", "EasyPack"},
                                                       {"NORMAL_PACK", "NormalPack"},
                                                       {"BACK", "MainMenu"}};
  for (const auto& [button, scene] : cases) {
    open("LevelPacks");
    click(button);
    EXPECT_EQ(world.pendingScene(), scene) << button;
    world.step(kDt);
    EXPECT_EQ(world.activeSceneName(), scene) << button;
  }
}

TEST_F(PackChoiceTest, ChoosingAPackAndComingBackKeepsProgress) {
  prefs().setInt("EasyLevelNo", 12);
  prefs().setInt("UnlockEasyLevel12", 1);
  open("LevelPacks");
  auto before = intPrefs(prefs());
  click("EASY_PACK");
  world.step(kDt);
  click("BACK");
  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), "LevelPacks");
  before["UnlockEasyLevel1"] = 1;  // written by the level-select menu itself
  EXPECT_EQ(intPrefs(prefs()), before);
}

TEST_F(PackChoiceTest, PromotionLinksOpenTheirStorePagesAndStay) {
  const std::pair<const char*, const char*> cases[] = {
      {"Quillmoor", "https://shop.test.org/store/apps/details?id=org.test.quill"},
      {"Tandravel", "https://shop.test.org/store/apps/details?id=org.test.tandra"}};
  for (const auto& [button, address] : cases) {
    // One platform serves the whole loop, so without this the second pass would also see the first
    // address.
    platform.opened.clear();
    open("LevelPacks");
    click(button);
    steps(2);
    EXPECT_EQ(platform.opened, std::vector<std::string>{address}) << button;
    EXPECT_EQ(world.activeSceneName(), "LevelPacks");
    EXPECT_EQ(world.pendingScene(), "");
    EXPECT_EQ(clicksAlive(), 1);
  }
}

TEST_F(PackChoiceTest, OnlySecureAddressesAreOpened) {
  world.registerScene("Links", [](Engine& engine) {
    Entity& e = engine.createEntity("Menu");
    auto& menu = e.add<frontend::LevelPacksManager>("http://store.example.com/x", "file:///etc/passwd");
    auto& click = engine.createTemplate("ButtonClick");
    // clicksAlive() counts by this clip name, so another name would make the final count 0.
    click.add<AudioSource>().clip = "click";
    menu.ButtonClick = &click;
  });
  open("Links");
  auto& menu = component<frontend::LevelPacksManager>("Menu");
  // Called directly because this scene has no button entities to click.
  menu.Quillmoor();
  menu.Tandravel();
  EXPECT_TRUE(platform.opened.empty());
  EXPECT_EQ(clicksAlive(), 2);  // the click is spawned in any case
}

}  // namespace
}  // namespace tess::testing

// Every screen fits every window a player may choose: each shown button, slider and label lies
// inside it, and so does every tile of every board, resting on a tray cell or a slot, carried
// over one, and the pointer carrying it.
#include <gtest/gtest.h>

#include <sstream>

#include "boards/geometry.h"
#include "content/game.h"
#include "content/ui_layout.h"
#include "engine/world.h"
#include "play/level_controller.h"

namespace tess {
namespace {

struct Size {
  int width, height;
  // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter, so a
  // failure names the window as 1280x720 instead of dumping its bytes.
  friend void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};
// The smallest window, portrait, 4:3, the reference, full HD and an ultra-wide screen.
constexpr Size kSizes[] = {{480, 360}, {480, 720}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}};
constexpr float kDt = 1.0f / 60.0f;

// GoogleTest builds the fixture anew for each test and window size, so the loaded scene and the
// screen size never carry over from one case to the next.
class Layout : public ::testing::TestWithParam<Size> {
 protected:
  Layout() {
    content::registerGameScenes(world);
    world.setScreenSize(GetParam().width, GetParam().height);
  }

  // Loads the scene and runs two frames, so callers measure the screen after the scene has begun
  // to run, not straight after the load.
  void open(const std::string& scene) {
    world.loadScene(scene);
    world.step(kDt);
    world.step(kDt);
  }

  bool inside(Vec2 p) const {
    // Half a pixel of slack on each side keeps a rectangle that ends exactly on the window's edge
    // from failing through float rounding.
    constexpr float kSlack = 0.5f;
    return p.x >= -kSlack && p.y >= -kSlack && p.x <= static_cast<float>(GetParam().width) + kSlack &&
           p.y <= static_cast<float>(GetParam().height) + kSlack;
  }

  // Walks the tree depth first. An inactive entity ends its branch, and since children are reached
  // only through active parents, activeSelf is enough here. Two opposite corners settle an
  // axis-aligned rectangle.
  void expectUiInside(const Entity& e, const std::string& where) {
    if (!e.activeSelf()) return;
    for (const auto& c : e.components())
      if (const auto* ui = dynamic_cast<const UiElement*>(c.get())) {
        const ScreenRect r = ui->screenRect(GetParam().width, GetParam().height);
        EXPECT_TRUE(inside(r.min) && inside(r.max))
            << where << ": " << e.name() << " spans (" << r.min.x << ", " << r.min.y << ") to (" << r.max.x
            << ", " << r.max.y << ")";
      }
    for (std::size_t i = 0; i < e.childCount(); ++i) expectUiInside(e.child(i), where);
  }
  void expectScreenInside(const std::string& where) {
    for (const auto& root : world.roots()) expectUiInside(*root, where);
  }

  // A tile's top face over `at`, resting and hovering, and the pointer that carries it there.
  void expectTileInside(const Vec3& at, const std::string& what) {
    // Half the tile's x size serves for both x and z below, so the corners describe a square
    // footprint.
    const float half = boards::kTileVisual.x * 0.5f;
    // The 15 % is worked out in whole pixels before the cast: a height of 360 gives 54, and 1080
    // gives 162.
    const float lift = static_cast<float>(GetParam().height * 15 / 100);
    for (float y : {boards::kRestHeight, boards::kHoverHeight}) {
      const float top = y + boards::kTileVisual.y * 0.5f;
      for (Vec2 corner : {Vec2(-half, -half), Vec2(half, -half), Vec2(half, half), Vec2(-half, half)}) {
        // Adding top - at.y cancels the cell's own height, so each corner lies at the world height
        // top whatever at.y is.
        const Vec3 s = world.worldToScreen(at + Vec3(corner.x, top - at.y, corner.y));
        EXPECT_TRUE(inside(Vec2(s))) << what << " at height " << y << ": a corner at (" << s.x << ", " << s.y
                                     << ")";
      }
      if (y == boards::kHoverHeight) {
        // Only a hovering tile is being carried. The pointer's screen y is the tile's less the
        // lift, so the pointer can leave the window while the tile is still inside.
        const Vec3 s = world.worldToScreen(Vec3(at.x, y, at.z));
        EXPECT_TRUE(inside(Vec2(s.x, s.y - lift))) << what << ": the pointer carrying it is off the screen";
      }
    }
  }

  engine::World world;
};

TEST_P(Layout, EveryMenuFitsTheWindow) {
  open("MainMenu");
  open("MainMenu");  // a later visit shows PLAY and SETTINGS at once
  expectScreenInside("MainMenu");
  // The panel has to be active before the second pass, because expectUiInside skips inactive
  // branches.
  world.findByPath("SettingsPanel")->setActive(true);
  expectScreenInside("MainMenu with the settings open");
  for (const char* scene : {"LevelPacks", "BeginnerPack", "EasyPack", "NormalPack"}) {
    open(scene);
    expectScreenInside(scene);
  }
}

TEST_P(Layout, EveryBoardFitsTheWindow) {
  const struct {
    const char* scene;
    const char* key;
    int levels;
  } packs[] = {
      {"Beginner", "BeginnerLevelNo", 30}, {"Easy", "EasyLevelNo", 30}, {"Normal", "NormalLevelNo", 20}};
  for (const auto& pack : packs)
    for (int level = 1; level <= pack.levels; ++level) {
      // The level number goes into the store before the load, since the scene takes its level from
      // there.
      world.prefs().setInt(pack.key, level);
      open(pack.scene);
      // NEXT stays hidden until a level is complete, so it is switched on by hand to be measured
      // with the rest.
      world.findByPath("NextButton")->setActive(true);
      const std::string where = std::string(pack.scene) + " level " + std::to_string(level);
      expectScreenInside(where);
      const auto* controller = world.findComponent<play::LevelController>();
      const play::LevelObjectSet* set = controller ? controller->currentSet() : nullptr;
      // The buttons and labels have been checked by this point; only the tile checks are skipped.
      if (!set) continue;  // a level whose board is still being designed
      for (std::size_t i = 0; i < set->DummyObject.size(); ++i)
        expectTileInside(set->DummyObject[i]->position(), where + ", tray cell " + std::to_string(i));
      for (std::size_t i = 0; i < set->BlankObject.size(); ++i)
        expectTileInside(set->BlankObject[i]->position(), where + ", slot " + std::to_string(i));
    }
}

TEST_P(Layout, BackReadsAlikeAndSitsAlikeOnEveryScreen) {
  // The expected rectangle comes from the shared layout constant placed in this window, and both
  // corners must match it exactly, with no slack.
  const ScreenRect place = placeRect(content::kBackButtonRect, GetParam().width, GetParam().height);
  // A failed ASSERT returns from this lambda only, before a null pointer is used, and the caller
  // goes on to the next screen.
  const auto expectBack = [&](const std::string& path, const std::string& where) {
    const Entity* e = world.findByPath(path);
    ASSERT_TRUE(e && e->activeInHierarchy()) << where;
    const auto* back = e->get<Button>();
    ASSERT_NE(back, nullptr) << where;
    EXPECT_EQ(back->label, "Back") << where;
    const ScreenRect r = back->screenRect(GetParam().width, GetParam().height);
    EXPECT_EQ(r.min, place.min) << where;
    EXPECT_EQ(r.max, place.max) << where;
  };
  for (const char* scene : {"LevelPacks", "BeginnerPack", "EasyPack", "NormalPack"}) {
    open(scene);
    expectBack("BACK", scene);
  }
  open("MainMenu");
  // expectBack asks for activeInHierarchy, which holds for the panel's BACK only while the panel
  // itself is active.
  world.findByPath("SettingsPanel")->setActive(true);
  expectBack("SettingsPanel/BACK", "the settings");
  world.prefs().setInt("BeginnerLevelNo", 1);
  open("Beginner");
  expectBack("BACK", "Beginner");
}

TEST_P(Layout, NextStandsApartAsTheWayForward) {
  world.prefs().setInt("BeginnerLevelNo", 1);
  open("Beginner");
  world.findByPath("NextButton")->setActive(true);
  const int w = GetParam().width, h = GetParam().height;
  const Button& next = *world.findByPath("NextButton/NEXT")->get<Button>();
  const ScreenRect n = next.screenRect(w, h);
  for (const char* other : {"BACK", "RETRY"}) {
    const Button& b = *world.findByPath(other)->get<Button>();
    const ScreenRect r = b.screenRect(w, h);
    // Clear of it by more than two button widths of the reference layout, and another colour.
    const float gap = std::max(n.min.x - r.max.x, r.min.x - n.max.x);
    // The gap is the larger of the two side distances, so it does not matter which button is on
    // the left, and it is negative when they overlap in x. With NEXT at 900 to 1100 and the other
    // at 100 to 250 it is max(650, -1000) = 650.
    EXPECT_GT(gap, 300.0f * uiScale(w, h)) << other;
    // Vec3 drops the alpha, so only the visible colour counts. A difference of 0.25 in each
    // channel gives about 0.43 and passes; 0.23 gives about 0.40 and just fails.
    EXPECT_GT(glm::length(Vec3(next.colour) - Vec3(b.colour)), 0.4f) << other;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two equal entries in kSizes would clash.
std::string sizeName(const ::testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Four tests over six windows make 24 cases; a size added to kSizes joins them all.
INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::ValuesIn(kSizes), sizeName);

}  // namespace
}  // namespace tess

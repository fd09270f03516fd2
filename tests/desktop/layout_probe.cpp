// Prints where a 1280x720 window shows what a player clicks on the way into Beginner level 1,
// in window pixels from the top-left (as the mouse test's xdotool wants them):
//   PLAY x y / BEGINNER_PACK x y / LEVEL_1 x y / BACK x y (of the menus) / tile:0 x y (its pick-up) / drop:0
//   x y (where to let go of it so that it lands on its slot)
// The mouse test reads them, so it follows the layout instead of hard-coding it.
#include <iostream>
#include <string>

#include "content/game.h"
#include "engine/world.h"
#include "play/level_controller.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

tess::Entity* findNamed(tess::Entity& e, const std::string& name) {
  if (e.name() == name && e.activeInHierarchy()) return &e;
  for (std::size_t i = 0; i < e.childCount(); ++i)
    if (tess::Entity* found = findNamed(e.child(i), name)) return found;
  return nullptr;
}

void printPixel(const std::string& name, tess::Vec2 p) {
  std::cout << name << " " << static_cast<int>(p.x) << " " << kHeight - 1 - static_cast<int>(p.y) << "\n";
}

bool printButton(tess::engine::World& world, const std::string& scene, const std::string& name) {
  world.loadScene(scene);
  world.step(1.0f / 60.0f);
  for (const auto& root : world.roots())
    if (tess::Entity* e = findNamed(*root, name))
      if (const auto* ui = e->get<tess::UiElement>()) {
        printPixel(name, ui->screenRect(kWidth, kHeight).centre());
        return true;
      }
  std::cerr << "layout probe: no '" << name << "' in " << scene << "\n";
  return false;
}

}  // namespace

int main() {
  tess::engine::World world;
  tess::content::registerGameScenes(world);
  world.setScreenSize(kWidth, kHeight);
  // A later visit of the main menu shows PLAY at once; it stands in the same place either way.
  world.loadScene("MainMenu");
  world.step(1.0f / 60.0f);
  if (!printButton(world, "MainMenu", "PLAY") || !printButton(world, "LevelPacks", "BEGINNER_PACK") ||
      !printButton(world, "BeginnerPack", "LEVEL_1") || !printButton(world, "BeginnerPack", "BACK"))
    return 1;

  world.prefs().setInt("BeginnerLevelNo", 1);
  world.loadScene("Beginner");
  world.step(1.0f / 60.0f);
  world.step(1.0f / 60.0f);
  const auto* controller = world.findComponent<tess::play::LevelController>();
  const tess::play::LevelObjectSet* set = controller ? controller->currentSet() : nullptr;
  if (!set || set->MovebleObject.empty() || set->BlankObject.empty()) {
    std::cerr << "layout probe: Beginner level 1 has no tile or slot\n";
    return 1;
  }
  // Where to let go so the tile lands on its slot. A held tile keeps its pick-up offset, measured
  // with the pointer lowered by 15 % of the screen height, in the plane at its depth; that plane's
  // screen-to-world map is affine, so three points of it give the pointer for any spot.
  const tess::Vec3 tile = set->MovebleObject[0]->position();
  const tess::Vec3 slot = set->BlankObject[0]->position();
  const tess::Vec3 press = world.worldToScreen(tile);
  const float depth = press.z;
  const float lift = static_cast<float>(kHeight * 15 / 100);
  const tess::Vec3 offset = tile - world.screenToWorld({press.x, press.y - lift, depth});
  const auto plane = [&](float x, float y) {
    const tess::Vec3 w = world.screenToWorld({x, y, depth});
    return tess::Vec2(w.x, w.z);
  };
  const tess::Vec2 origin = plane(0.0f, 0.0f);
  const glm::mat2 jacobian(plane(1.0f, 0.0f) - origin, plane(0.0f, 1.0f) - origin);
  const tess::Vec2 wanted = tess::Vec2(slot.x, slot.z) - tess::Vec2(offset.x, offset.z);
  printPixel("tile:0", tess::Vec2(press));
  printPixel("drop:0", glm::inverse(jacobian) * (wanted - origin));
  return 0;
}

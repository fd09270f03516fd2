#pragma once
// A real engine world running one gameplay scene built from small boards made in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/geometry.h"
#include "content/gameplay_scene.h"
#include "engine/world.h"
#include "play/level_controller.h"
#include "play/tile.h"

namespace tess::testing {

// A board for `level` with `tiles` movable tiles and as many slots (row 1), `trays` tray cells
// (row 5) and `fixed` fixed tiles (row 0); tile i starts on tray i.
inline boards::Board fixtureBoard(int level, int tiles, int trays = -1, int fixed = 2,
                                  std::string setName = {}) {
  if (trays < 0) trays = tiles + 2;
  boards::Board b;
  b.level = level;
  b.setName = setName.empty() ? "Level_" + std::to_string(level) : setName;
  for (int i = 0; i < fixed; ++i) b.fixed.push_back({i % 2 ? "+" : "=", boards::gridToWorld(i, 0)});
  for (int i = 0; i < tiles; ++i) b.slots.push_back({std::to_string(i + 1), boards::gridToWorld(i, 1)});
  for (int i = 0; i < trays; ++i) b.trays.push_back(boards::gridToWorld(i, 5));
  for (int i = 0; i < tiles; ++i) b.startTray.push_back(i);
  return b;
}

class GameplayWorld {
 public:
  GameplayWorld(packs::Pack pack, std::vector<boards::Board> boards, int storedLevel, int width = 1280,
                int height = 720, std::string sceneName = {})
      : pack_(pack), boards_(std::move(boards)) {
    const packs::PackInfo& info = packs::packInfo(pack);
    scene_ = sceneName.empty() ? info.gameplayScene : sceneName;
    world.setScreenSize(width, height);
    world.registerScene(scene_, [this](Engine& e) { content::buildGameplayScene(e, pack_, boards_); });
    if (scene_ != info.gameplayScene)
      world.registerScene(info.gameplayScene,
                          [this](Engine& e) { content::buildGameplayScene(e, pack_, boards_); });
    world.registerScene(info.selectScene, [](Engine& e) { e.createEntity("Menu"); });
    world.prefs().setInt(info.levelKey, storedLevel);
    world.loadScene(scene_);
    step();
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kDt);
  }
  void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  play::LevelController& controller() {
    auto* c = world.findComponent<play::LevelController>();
    if (!c) throw std::runtime_error("no level controller");
    return *c;
  }
  const packs::PackInfo& info() const { return packs::packInfo(pack_); }

  Entity& at(const std::string& path) {
    Entity* e = world.findByPath(path);
    if (!e) throw std::runtime_error("no entity " + path);
    return *e;
  }
  std::string levelPath(int level) const { return "Levels/Level_" + std::to_string(level) + "/"; }
  Entity& tile(int level, int i) { return at(levelPath(level) + "Tile_" + std::to_string(i)); }
  Entity& slot(int level, int i) { return at(levelPath(level) + "Slot_" + std::to_string(i)); }
  Entity& tray(int level, int i) { return at(levelPath(level) + "Tray_" + std::to_string(i)); }
  Entity& fixed(int level, int i) { return at(levelPath(level) + "Fixed_" + std::to_string(i)); }

  int prefInt(const std::string& key) { return world.prefs().getInt(key); }
  int sounds(const std::string& clip) const {
    auto it = world.spawnedSounds().find(clip);
    return it == world.spawnedSounds().end() ? 0 : it->second;
  }

  // Presses somewhere that holds neither a tile nor a button.
  void pressEmpty() {
    world.pointerDown(Vec2(static_cast<float>(world.screenWidth()) - 4.0f,
                           static_cast<float>(world.screenHeight()) - 4.0f));
  }
  // A full click on a UI button: down over it in one frame, up the next.
  void click(const std::string& path) {
    const auto* button = at(path).get<Button>();
    const Vec2 c = button->screenRect(world.screenWidth(), world.screenHeight()).centre();
    world.pointerDown(c);
    step();
    world.pointerUp();
    step();
  }

  engine::World world;

 private:
  static constexpr float kDt = 1.0f / 60.0f;
  packs::Pack pack_;
  std::vector<boards::Board> boards_;
  std::string scene_;
};

// Which of the four looks are on, as "IRWM" letters ("R" = RightLook alone).
inline std::string looks(const Entity& tile) {
  std::string s;
  const char letters[] = {'I', 'R', 'W', 'M'};
  for (std::size_t i = 1; i <= 4 && i < tile.childCount(); ++i)
    if (tile.child(i).activeSelf()) s += letters[i - 1];
  return s;
}

inline Vec3 colliderSize(const Entity& e) {
  return e.get<BoxCollider>()->size;
}

}  // namespace tess::testing

#include "content/game.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "content/board_check.h"
#include "content/gameplay_scene.h"
#include "content/menu_scenes.h"
#include "content/settings.h"

namespace tess::content {

namespace {

// Data ships beside the sources; an installed game or a test can point elsewhere.
std::string dataDir() {
  if (const char* dir = std::getenv("TESSARIN_DATA"); dir && *dir) return dir;
  return TESS_DATA_DIR;
}

std::vector<Board> checkedBoards(const std::string& path) {
  CheckedPack pack = loadCheckedPack(path);
  if (!pack.ok()) {
    std::ostringstream why;
    why << "refusing to start: the boards in " << path << " fail their checks";
    for (const std::string& error : pack.errors) why << "\n  " << error;
    throw std::runtime_error(why.str());
  }
  return std::move(pack.boards);
}

}  // namespace

std::string registerGameScenes(engine::World& world) {
  const std::string data = dataDir();

  const SettingsLoad settings = loadSettings(data + "/settings.json");
  if (!settings.ok()) std::cerr << "tessarin: " << settings.error << "\n";  // the error says what is used
  registerMenuScenes(world, settings.settings);

  auto beginner = std::make_shared<const std::vector<Board>>(checkedBoards(data + "/boards/beginner.txt"));
  world.registerScene("Beginner", [beginner](Engine& engine) {
    buildGameplayScene(engine, play::Pack::Beginner, *beginner);
  });
  // The Easy and Normal boards are still being designed: their scenes show the level text and
  // buttons over empty boards, as any stored level without a board does.
  world.registerScene("Easy", [](Engine& engine) { buildGameplayScene(engine, play::Pack::Easy, {}); });
  world.registerScene("Normal", [](Engine& engine) { buildGameplayScene(engine, play::Pack::Normal, {}); });

  return std::string(kIntroScene);
}

}  // namespace tess::content

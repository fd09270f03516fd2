#include "content/game.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "boards/board_check.h"
#include "content/gameplay_scene.h"
#include "content/menu_scenes.h"
#include "content/settings.h"

namespace tess::content {

using namespace boards;  // the boards this scene root builds from

namespace {

// Data ships beside the sources; an installed game or a test can point elsewhere.
std::string dataDir() {
  if (const char* dir = std::getenv("TESSARIN_DATA"); dir && *dir) return dir;
  return TESS_DATA_DIR;
}

// Only what the game needs to build and play the boards: their fairness is proven by the tests
// and `tessarin-levels check`, and its search must never stand between a player and the game.
std::vector<Board> checkedBoards(const std::string& path) {
  CheckedPack pack = loadCheckedPack(path, Proof::Structure);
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

  // A level without a board (in a pack whose boards are still being designed) shows the level
  // text and buttons over an empty board.
  for (packs::Pack pack : packs::kPacks) {
    const packs::PackInfo& info = packs::packInfo(pack);
    auto boards = std::make_shared<const std::vector<Board>>(checkedBoards(data + "/" + info.boardFile));
    world.registerScene(info.gameplayScene,
                        [pack, boards](Engine& engine) { buildGameplayScene(engine, pack, *boards); });
  }

  return std::string(kIntroScene);
}

}  // namespace tess::content

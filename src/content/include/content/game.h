#pragma once
// The whole game's scenes, for the desktop game and the headless runner.
#include <string>

#include "engine/world.h"

namespace tess::content {

// Registers every scene of the game on `world` and returns the name of the first scene.
// Throws std::runtime_error naming file, line and reason when authored data fails its checks:
// the game refuses to start on a broken board.
std::string registerGameScenes(engine::World& world);

}  // namespace tess::content

#pragma once
// A small stand-in scene for builds without the game's content: a camera, a board of tiles in
// every look, slots, tray cells, UI and a particle burst. The renderer can be seen and tested on it.
#include <string>

#include "engine/world.h"

namespace tess::desktop {

inline constexpr const char* kDemoScene = "DesktopDemo";

// Registers the scene and returns its name.
std::string registerDemoScene(engine::World& world);

}  // namespace tess::desktop

#pragma once
// Builds a pack's gameplay scene from its boards: camera, level controller with its frame
// fields, one level root per level under "Levels", the level text, the NEXT / RETRY / BACK
// buttons, the sound and particle templates, and every board's tiles, slots and tray cells.
//
// Entity names are stable so scripts and tests can address them:
//   "Camera", "LevelManager", "LevelNoText", "NextButton/NEXT", "RETRY", "BACK",
//   "Levels/Level_<n>/Fixed_<i>", ".../Slot_<i>", ".../Tray_<i>", ".../Tile_<i>".
#include <vector>

#include "boards/board.h"
#include "platform/engine.h"
#include "play/level_controller.h"

namespace tess::content {

// Returns the scene's level controller. Boards whose level lies outside the pack are ignored;
// levels without a board get an empty root. Throws std::invalid_argument when a board's tile
// names a tray cell it does not have.
play::LevelController& buildGameplayScene(Engine& engine, packs::Pack pack,
                                          const std::vector<boards::Board>& boards);

}  // namespace tess::content

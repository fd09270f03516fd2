#pragma once
// A small scene set of the runner's own, so the runner and its tests do not depend on the game's
// content:
//   "FixtureBoard": a camera; under "Board" two movable tiles (Tile_0, Tile_1) resting on tray
//     cells Tray_0 and Tray_1, a third tray cell, one slot (Slot_0), a fixed tile (Fixed_0) and a
//     bare Spot with nothing to snap to; the buttons PLAY (counts "Clicks", plays "click"),
//     LOCKED (not interactable) and HIDDEN (inactive), the slider Volume and the label Title.
//     The tiles carry stand-ins for the game's drag and snap components: a held tile rides 15 % of
//     the screen height above the pointer at height 0.6; a released one snaps onto the slot or
//     tray cell it touches.
//   "FixtureMenu": a BACK button that loads "FixtureBoard" and the label Caption.
//   "Beginner": one level of the Beginner level frame with the game's own tile components (two
//     tiles, two slots, three tray cells, a fixed tile, NEXT and RETRY); stored level 1 shows it,
//     and it is complete when tile i lies on slot i. It takes the game's scene name because the
//     game's drag acts only in its gameplay scenes, so register it instead of the game's scenes.
//   "BeginnerPack": the label Caption, where the fixture level's NEXT leads after its only level.
#include "engine/world.h"

namespace tess::run {

inline constexpr const char* kFixtureBoard = "FixtureBoard";
inline constexpr const char* kFixtureMenu = "FixtureMenu";

void registerFixtureScenes(engine::World& world);

}  // namespace tess::run

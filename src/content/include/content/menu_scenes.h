#pragma once
// The front end's scenes: "Intro", "MainMenu", "LevelPacks" and the level-select menus
// "BeginnerPack", "EasyPack" and "NormalPack".
//
// Entity names are stable so scripts and tests can address them. Every button is named after
// its handler ("PLAY", "LEVEL_7", "Quillmoor"); in "MainMenu" the settings panel is
// "SettingsPanel" with the sliders "SettingsPanel/Music", "SettingsPanel/Sound" and its
// "SettingsPanel/BACK"; the level buttons are "Levels/LEVEL_<n>"; the title tiles and slots are
// "Title/Tile_<k>" and "Title/Slot_<k>". Each scene's menu component sits on the entity "Menu", the intro's
// music on "Music".
#include <array>
#include <string_view>

#include "content/settings.h"
#include "engine/world.h"

namespace tess::content {

inline constexpr std::string_view kIntroScene = "Intro";

// Authored slider defaults, the volumes of a fresh install.
inline constexpr float kDefaultMusicVolume = 0.8f;
inline constexpr float kDefaultSoundVolume = 0.9f;

// The title tiles read "7 + 8 = 15", one face per tile.
inline constexpr std::array<std::string_view, 6> kTitleFaces = {"7", "+", "8", "=", "1", "5"};

// Registers the six scenes; the addresses the menus open are built from `settings`.
void registerMenuScenes(engine::World& world, const Settings& settings);

}  // namespace tess::content

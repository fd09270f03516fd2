#pragma once
// The world's state as JSON, for `dump` and `expect`, and the names scripts use for entities.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"

namespace tess::script {

// A script fault the runner reports with its line and stops on (exit 2).
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Script text in single quotes for a message, cut short past 80 bytes (at a character boundary,
// with its length): a wrong line may be megabytes.
std::string quote(std::string_view text);

// scene, frame, time, prefs, ui, sounds and, in a gameplay scene, level.
nlohmann::json dumpState(engine::World& world);

// Only the part of the dump that a path leads into (`level.tiles.3.look` builds the level's
// tiles and nothing else), so an `expect` costs what it reads. `used` is set to the number of
// steps the part stands for; null when the dump has no such part.
std::optional<nlohmann::json> dumpStateAt(engine::World& world, const std::vector<std::string>& steps,
                                          std::size_t& used);

// pos, active, tag; size with a box collider; face and look for a tile.
nlohmann::json dumpEntity(const Entity& entity);

// An entity by path from a root ("Board/Tile_0") or, in a gameplay scene, by role in the
// current level ("tile:0", "slot:1", "tray:2", "fixed:0"). Throws ScriptError when there is none.
Entity& resolveEntity(engine::World& world, const std::string& ref);

// The active entity named `name` (or at that path when it holds a '/') whose `has` holds, e.g.
// one with a Slider. Throws ScriptError naming `kind` when there is none or it is inactive.
Entity& findUiEntity(engine::World& world, const std::string& name,
                     const std::function<bool(const Entity&)>& has, const char* kind);

// Single precision values printed as their shortest decimal form (0.3f dumps as 0.3).
nlohmann::json floatJson(float value);

}  // namespace tess::script

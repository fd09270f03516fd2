#pragma once
// The tile contract every rule and tool relies on: child 0 of a tile is its face text, children
// 1 to 4 its looks, each switched by its active flag.
#include <array>
#include <cstddef>
#include <string>

#include "platform/entity.h"

namespace tess::rules {

inline constexpr std::size_t kFaceChild = 0;
inline constexpr std::size_t kIdleLook = 1;
inline constexpr std::size_t kRightLook = 2;
inline constexpr std::size_t kWrongLook = 3;
inline constexpr std::size_t kMovedLook = 4;

// Child names, by look index - 1.
inline constexpr std::array<const char*, 4> kLookNames = {"IdleLook", "RightLook", "WrongLook", "MovedLook"};

// The face text of a tile, or null when it has no child 0 or no face text there.
const std::string* faceOf(const Entity& tile);

// Bit (look - 1) set for each of the four looks that is on (its own active flag).
unsigned activeLooks(const Entity& tile);

}  // namespace tess::rules

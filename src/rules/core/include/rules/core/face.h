#pragma once
// Reading a tile's face text. Two readings, on purpose: authored faces are held to a strict
// form so boards stay legible, while the equation rule's integer parse takes whatever the
// platform's would (white space, a sign, leading zeros), because a rule must read every face
// the same way the game always has.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tess::rules {

inline constexpr int kMaxFaceNumber = 9999;  // four digits fit on a tile

// Exactly one of "=", "+", "-", "*": no white space around it.
bool isSignFace(std::string_view face);
// An authored number face: 0 to 9999 in decimal, no sign, no leading zeros.
bool isNumberFace(std::string_view face);
inline bool isValidFace(std::string_view face) {
  return isNumberFace(face) || isSignFace(face);
}

// The equation rule's integer parse of a whole face text: optional white space (space, tab,
// line feed, vertical tab, form feed, carriage return), an optional "+" or "-" directly before
// one or more digits (leading zeros allowed), optional white space; the value a signed 32-bit
// integer. Anything else is nothing.
std::optional<std::int32_t> parseInteger(std::string_view face);

}  // namespace tess::rules

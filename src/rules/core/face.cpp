/*
 * Classifies and parses face text one character at a time with ASCII tests of its own, so the
 * outcome does not depend on the locale. The functions share no state and report bad input through
 * their return values.
 */
#include "rules/core/face.h"

#include <algorithm>
#include <limits>

namespace tess::rules {

namespace {

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool isSignFace(std::string_view face) {
  return face == "=" || face == "+" || face == "-" || face == "*";
}

bool isNumberFace(std::string_view face) {
  if (face.empty() || face.size() > 4) return false;
  if (!std::all_of(face.begin(), face.end(), isDigit)) return false;
  return face.size() == 1 || face[0] != '0';
}

std::optional<std::int32_t> parseInteger(std::string_view face) {
  std::size_t i = 0;
  while (i < face.size() && isSpace(face[i])) ++i;
  bool negative = false;
  if (i < face.size() && (face[i] == '+' || face[i] == '-')) negative = face[i++] == '-';
  const std::size_t digits = i;
  // In 64 bits, stopping as soon as the value leaves the 32-bit range: nothing can overflow.
  std::int64_t value = 0;
  // One above the largest positive value, so "-2147483648" passes the loop as 2147483648 and is
  // negated to the minimum, while the same digits without the minus are turned away after it.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < face.size() && isDigit(face[i]); ++i) {
    value = value * 10 + (face[i] - '0');
    if (value > kLimit) return std::nullopt;
  }
  if (i == digits) return std::nullopt;
  while (i < face.size() && isSpace(face[i])) ++i;
  if (i != face.size()) return std::nullopt;
  if (negative) return static_cast<std::int32_t>(-value);
  if (value == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace tess::rules

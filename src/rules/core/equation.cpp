/*
 * Judges a five-cell equation laid out as number, sign, number, sign, number, with the equals sign
 * in either sign cell. equationHolds first checks the shape, then computes the side that has the
 * operator and compares it with the lone number on the other side. Failures travel as empty
 * optionals and end as false.
 */
#include "rules/core/equation.h"

#include "rules/core/face.h"

namespace tess::rules {

// Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 + 1 gives
// -2147483648.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::optional<std::int32_t> applyOperator(std::string_view op, std::int32_t a, std::int32_t b) {
  if (op == "+") return wrapAdd(a, b);
  if (op == "-") return wrapSub(a, b);
  if (op == "*") return wrapMul(a, b);
  return std::nullopt;
}

std::optional<std::int32_t> equationResult(std::string_view left, std::string_view right,
                                           const std::array<std::int32_t, 5>& values) {
  // Both forms are tried in this order; at most one has an operator for its other sign.
  std::optional<std::int32_t> result;
  // For 7 = 3 + 4, cells 2 and 4 give 7, which equationHolds matches against cell 0.
  if (left == "=")
    if (auto r = applyOperator(right, values[2], values[4])) result = r;
  if (right == "=")
    if (auto r = applyOperator(left, values[0], values[2])) result = r;
  return result;
}

std::optional<std::int32_t> equationAnswer(std::string_view left, std::string_view right,
                                           const std::array<std::int32_t, 5>& values) {
  if (left == "=" && right != "=") return values[0];
  if (right == "=" && left != "=") return values[4];
  return std::nullopt;
}

bool equationWellFormed(const std::array<std::string, 5>& f) {
  if (!isNumberFace(f[0]) || !isNumberFace(f[2]) || !isNumberFace(f[4])) return false;
  if (!isSignFace(f[1]) || !isSignFace(f[3])) return false;
  return (f[1] == "=") != (f[3] == "=");
}

bool equationHolds(const std::array<std::string, 5>& f, int minResult) {
  if (!equationWellFormed(f)) return false;
  std::array<std::int32_t, 5> values{};
  // The dereference relies on the shape check above having accepted cells 0, 2 and 4.
  for (std::size_t k = 0; k < 5; k += 2) values[k] = *parseInteger(f[k]);
  const std::optional<std::int32_t> result = equationResult(f[1], f[3], values);
  const std::optional<std::int32_t> answer = equationAnswer(f[1], f[3], values);
  // A correct equation still fails below the minimum: 2 + 3 = 5 is rejected when minResult is 6.
  return result && answer && *result == *answer && *result >= minResult;
}

}  // namespace tess::rules

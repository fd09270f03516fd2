#pragma once
// The arithmetic of a five-cell equation, shared by the equation rule and the board tools.
// Cells 0, 2 and 4 hold numbers, cells 1 and 3 signs, one of them "=".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tess::rules {

// Two's complement arithmetic on 32 bits: the low 32 bits of the exact value, read as signed.
// Computed on unsigned values, so an overflow wraps instead of being undefined.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b);
std::int32_t wrapSub(std::int32_t a, std::int32_t b);
std::int32_t wrapMul(std::int32_t a, std::int32_t b);

// a op b for op "+", "-" or "*"; nothing for any other text ("=" included). There is no division.
std::optional<std::int32_t> applyOperator(std::string_view op, std::int32_t a, std::int32_t b);

// The result of an equation from its two signs and its five numbers, as the equation check
// computes it: with "=" on the left (answer first) entry 2 op entry 4, the operator on the
// right; with "=" on the right (answer last) entry 0 op entry 2, the operator on the left.
// Nothing when neither form applies, two "=" included. Entries 1 and 3 are not read.
std::optional<std::int32_t> equationResult(std::string_view left, std::string_view right,
                                           const std::array<std::int32_t, 5>& values);

// The answer an equation states: entry 0 in the answer-first form ("=" on cell 1 alone), entry 4
// in the answer-last form ("=" on cell 3 alone); nothing when both cells or neither hold "=". A
// result is right only against its own answer, never against the number at the other end.
std::optional<std::int32_t> equationAnswer(std::string_view left, std::string_view right,
                                           const std::array<std::int32_t, 5>& values);

// ---- authored equations (boards) ----

// Number, sign, number, sign, number in authored faces, with exactly one "=".
bool equationWellFormed(const std::array<std::string, 5>& faces);
// A well-formed equation that is true as written ("a op b = c" or "c = a op b") and whose
// result is at least `minResult`.
bool equationHolds(const std::array<std::string, 5>& faces, int minResult = 0);

}  // namespace tess::rules

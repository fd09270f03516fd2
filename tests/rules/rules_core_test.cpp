// The pieces every rule family shares: the face readings, the equation arithmetic and
// slot-group acceptance.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "rules/core/equation.h"
#include "rules/core/face.h"
#include "rules/core/slot_groups.h"

namespace tess::rules {
namespace {

struct ParseCase {
  const char* face;
  std::optional<std::int32_t> value;
};

TEST(IntegerParse, ReadsWhatThePlatformWouldAndNothingElse) {
  const std::vector<ParseCase> cases = {
      {" 12 ", 12},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"\t\n\v\f\r5\r\n", 5},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"1.5", std::nullopt},
      {"1,000", std::nullopt},
      {"- 3", std::nullopt},
      {" +", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"x", std::nullopt},
      {"3-", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parseInteger(c.face), c.value) << '"' << c.face << '"';
}

TEST(AuthoredFace, IsStrict) {
  for (const char* good : {"0", "7", "12", "9999", "=", "+", "-", "*"})
    EXPECT_TRUE(isValidFace(good)) << good;
  for (const char* bad : {"", "07", "10000", "+7", " 1", "1 ", "= ", "/", "x"})
    EXPECT_FALSE(isValidFace(bad)) << '"' << bad << '"';
}

struct ResultCase {
  std::array<std::int32_t, 5> values;
  const char* left;
  const char* right;
  std::optional<std::int32_t> result;
  bool answered;  // when there is a result: it equals the equation's own answer
};

// The equation check's cases, cells 0 to 4 with the signs on cells 1 and 3. A result is measured
// against the answer of its own form only, so 5 * 1 = 7 and 9 = 1 * 3 are wrong.
TEST(EquationResult, FormsOperatorOrderOwnAnswerAndWrapAround) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::vector<ResultCase> cases = {
      {{7, 0, 3, 0, 4}, "=", "+", 7, true},    // answer first
      {{9, 0, 4, 0, 5}, "-", "=", 5, true},    // answer last
      {{2, 0, 7, 0, 5}, "=", "-", 2, true},    // never the reverse difference
      {{3, 0, 5, 0, 8}, "=", "-", -3, false},  //
      {{5, 0, 1, 0, 7}, "*", "=", 5, false},   // equals entry 0, which is no answer here
      {{9, 0, 1, 0, 3}, "=", "*", 3, false},   // equals entry 4, likewise
      {{8, 0, 3, 0, 4}, "=", "+", 7, false},   //
      {{1, 0, 1, 0, 1}, "=", "=", std::nullopt, false},
      {{1, 0, 1, 0, 1}, "+", "-", std::nullopt, false},
      {{1, 0, 1, 0, 1}, "", "=", std::nullopt, false},
      {{65536, 0, 65536, 0, 0}, "*", "=", 0, true},
      {{65537, 0, 65537, 0, 131073}, "*", "=", 131073, true},
      {{kMax, 0, 1, 0, 0}, "+", "=", std::numeric_limits<std::int32_t>::min(), false},
      {{std::numeric_limits<std::int32_t>::min(), 0, 1, 0, 0}, "-", "=", kMax, false},
  };
  for (const ResultCase& c : cases) {
    const auto result = equationResult(c.left, c.right, c.values);
    EXPECT_EQ(result, c.result) << c.values[0] << " " << c.left << " " << c.values[2] << " " << c.right;
    if (result) {
      EXPECT_EQ(equationAnswer(c.left, c.right, c.values) == *result, c.answered) << *result;
    }
  }
}

TEST(AuthoredEquation, HoldsOnlyAsWritten) {
  EXPECT_TRUE(equationHolds({"7", "=", "3", "+", "4"}));
  EXPECT_TRUE(equationHolds({"3", "*", "4", "=", "12"}));
  // Its result equals entry 0, but that is not the answer of this form.
  EXPECT_FALSE(equationHolds({"5", "*", "1", "=", "7"}));
  EXPECT_FALSE(equationHolds({"9", "-", "9", "=", "0"}, 1));
  EXPECT_FALSE(equationWellFormed({"+", "=", "3", "+", "4"}));
}

// Easy level 1: {0, 4, 6}, {1, 7}, {3, 9}.
TEST(SlotGroups, AcceptedSlotsInTestOrder) {
  const SlotGroups groups = {{0, 4, 6}, {1, 7}, {3, 9}};
  std::vector<std::pair<int, int>> asked;
  auto onlyOwnSlots = [&](int tile, int slot) {
    asked.emplace_back(tile, slot);
    return tile == slot;
  };
  EXPECT_TRUE(allOnAcceptedSlots(groups, 10, onlyOwnSlots));
  EXPECT_EQ(asked.size(), 10u);  // each tile accepted at its own slot, nothing more asked

  // Tile 4 on slot 6: asked 4 (own), then 0, then 6; then the test goes on.
  asked.clear();
  EXPECT_TRUE(allOnAcceptedSlots(groups, 10, [&](int tile, int slot) {
    asked.emplace_back(tile, slot);
    return tile == 4 ? slot == 6 : tile == slot;
  }));
  using Asked = std::vector<std::pair<int, int>>;
  const Asked tile4 = {{4, 4}, {4, 0}, {4, 6}};
  EXPECT_EQ(Asked(asked.begin() + 4, asked.begin() + 7), tile4);

  // Tiles 2 and 5 exchanged: no group holds them; the test stops at tile 2.
  asked.clear();
  EXPECT_FALSE(allOnAcceptedSlots(groups, 10, [&](int tile, int slot) {
    asked.emplace_back(tile, slot);
    return tile == 2 ? slot == 5 : tile == slot;
  }));
  EXPECT_EQ(asked.back(), std::make_pair(2, 2));

  EXPECT_TRUE(accepts(groups, 6, 0));
  EXPECT_FALSE(accepts(groups, 1, 4));
  EXPECT_FALSE(accepts(groups, 2, 5));
}

}  // namespace
}  // namespace tess::rules

// The equation rule's own steps on their state alone: the completion test, the count pass and the
// equation check. Scenes with tiles on cells are in equation_rules_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/world.h"
#include "play/tile.h"
#include "rules/core/face.h"
#include "rules/equation/equation_rules.h"

namespace tess::testing {
namespace {

using rules::EquationLevelState;
using rules::EquationState;

// What the scan would leave for five faces; "" is a cell on which nothing lies.
EquationState scanned(const std::array<std::string, 5>& faces) {
  EquationState eq;
  for (std::size_t i = 0; i < 5; ++i) {
    if (faces[i].empty()) continue;
    if (rules::isSignFace(faces[i])) {
      if (i == 1) eq.Left = faces[i];
      if (i == 3) eq.Right = faces[i];
    } else {
      eq.Value[i] = rules::parseInteger(faces[i]);
    }
  }
  return eq;
}

struct CheckCase {
  std::array<std::string, 5> faces;
  std::optional<std::int32_t> result;  // nothing: no result, the earlier one stays
  bool right;
};

// Every case is judged from a true flag and from a false one, after an earlier result of 99: the
// flag says only whether the equation holds now.
TEST(EquationCheck, FlagSaysWhetherTheArrangementHolds) {
  const std::vector<CheckCase> cases = {
      {{"7", "=", "3", "+", "4"}, 7, true},  // answer first
      {{"9", "-", "4", "=", "5"}, 5, true},  // answer last
      {{"2", "=", "7", "-", "5"}, 2, true},  // "-" keeps the written order
      {{"7", "-", "5", "=", "2"}, 2, true},
      {{"6", "*", "7", "=", "42"}, 42, true},
      {{"3", "=", "5", "-", "8"}, -3, false},  // a result below 1
      {{"3", "-", "3", "=", "0"}, 0, false},
      {{"2", "-", "7", "=", "5"}, -5, false},  // once 7 - 2 = 5, rearranged
      {{"5", "*", "1", "=", "7"}, 5, false},   // the result is the number at the other end
      {{"9", "=", "1", "*", "3"}, 3, false},
      {{"8", "=", "3", "+", "4"}, 7, false},             // plainly wrong
      {{"7", "=", "3", "=", "4"}, std::nullopt, false},  // both signs "="
      {{"7", "+", "3", "+", "4"}, std::nullopt, false},  // no "="
      {{"7", "", "3", "=", "4"}, std::nullopt, false},   // nothing on a sign cell
      {{"7", "=", "", "+", "4"}, std::nullopt, false},   // nothing on a number cell
      {{"", "=", "3", "+", "4"}, std::nullopt, false},
      {{"7", "=", "3", "+", "+"}, std::nullopt, false},        // a sign on a number cell holds no number
      {{"7", "4", "3", "=", "4"}, std::nullopt, false},        // a number on a sign cell is no sign
      {{"0", "=", "65536", "*", "65536"}, 0, false},           // wraps to 0
      {{"65537", "*", "65537", "=", "131073"}, 131073, true},  // wraps to 131073
      {{"2147483647", "+", "1", "=", "-2147483648"}, INT32_MIN, false},
      {{"-2147483648", "-", "1", "=", "2147483647"}, INT32_MAX, true},
  };
  for (const CheckCase& c : cases) {
    for (bool before : {false, true}) {
      EquationLevelState state;
      state.equations.push_back(scanned(c.faces));
      state.equations[0].Result = 99;
      state.equations[0].CompEqu = before;
      rules::equationCheck(state);
      const std::string what = c.faces[0] + " " + c.faces[1] + " " + c.faces[2] + " " + c.faces[3] + " " +
                               c.faces[4] + (before ? " (was right)" : " (was wrong)");
      EXPECT_EQ(state.equations[0].Result, c.result.value_or(99)) << what;
      EXPECT_EQ(state.equations[0].CompEqu, c.right) << what;
    }
  }
}

TEST(EquationCheck, EquationsAreJudgedApart) {
  EquationLevelState state;
  state.equations = {scanned({"7", "=", "3", "+", "4"}), scanned({"8", "=", "3", "+", "4"}),
                     scanned({"1", "+", "1", "=", "2"})};
  rules::equationCheck(state);
  EXPECT_TRUE(state.equations[0].CompEqu);
  EXPECT_FALSE(state.equations[1].CompEqu);
  EXPECT_TRUE(state.equations[2].CompEqu);
}

TEST(EquationCheck, CompletionTestNeedsEveryFlag) {
  EquationLevelState state;
  state.equations.resize(7);
  for (auto& eq : state.equations) eq.CompEqu = true;
  EXPECT_FALSE(rules::equationsSolved(state));  // CompAllEqu still false
  state.CompAllEqu = true;
  EXPECT_TRUE(rules::equationsSolved(state));
  state.equations[6].CompEqu = false;
  EXPECT_FALSE(rules::equationsSolved(state));
}

struct CountCase {
  std::int32_t counter;  // when the pass begins
  bool all;
  std::string tags;  // tile by tile: P placed ("StaticObject"), L loose
  std::int32_t endCounter;
  bool endAll;
};

TEST(CountPass, CarriesItsCounterWithWrappingArithmetic) {
  const std::vector<CountCase> cases = {
      {0, false, "PLPPP", 3, false},  // 1, 0, 1, 2, 3
      {3, false, "PPPPP", 5, true},   // 4, 5 (held), 5, 5, 5
      {0, false, "LPPPP", 4, false},  // index order decides the counter, not the flag
      {0, false, "PPPPL", 0, false},
      {2, false, "PPPPP", 5, true},  // 3, 4, 5 (set), 5, 5
      {5, true, "PPPPP", 5, true},
      {5, true, "PPPPL", 0, false},
      {-3, true, "PPPPP", 2, true},  // below 0: every tile placed, the flag as it was
      {-3, false, "PPPPP", 2, false},
      {-3, true, "PLPPP", 3, false},              // the first loose tile brings it back to 0
      {8, false, "LPPPP", 5, true},               // above N: 7, then 8 sets the flag and holds 5
      {INT32_MAX, false, "P", INT32_MIN, false},  // wraps below N: nothing set
      {INT32_MIN, true, "L", INT32_MAX, true},    // wraps above N: nothing cleared
      {7, true, "", 7, true},                     // no movable tiles: nothing happens
  };
  for (const CountCase& c : cases) {
    engine::World world;
    std::vector<Entity*> tiles;
    for (char t : c.tags) {
      Entity& tile = world.createEntity("Tile");
      tile.setTag(t == 'P' ? play::kTagStatic : play::kTagMoveble);
      tiles.push_back(&tile);
    }
    EquationLevelState state;
    state.Counter = c.counter;
    state.CompAllEqu = c.all;
    rules::countPass(tiles, state);
    EXPECT_EQ(state.Counter, c.endCounter) << c.counter << " " << c.tags;
    EXPECT_EQ(state.CompAllEqu, c.endAll) << c.counter << " " << c.tags;
  }
}

}  // namespace
}  // namespace tess::testing

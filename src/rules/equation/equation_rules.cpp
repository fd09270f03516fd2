#include "rules/equation/equation_rules.h"

#include <cstdint>

#include "play/tile.h"
#include "rules/core/equation.h"
#include "rules/core/face.h"
#include "rules/core/tile_contract.h"

namespace tess::rules {

namespace {

// An equation is never right below this result: the check's gate, which keeps equations whose
// answer is 0 or negative off the boards.
constexpr std::int32_t kLeastResult = 1;

}  // namespace

EquationLevelState* EquationStates::find(int level) {
  auto it = levels.find(level);
  return it == levels.end() ? nullptr : &it->second;
}

const EquationLevelState* EquationStates::find(int level) const {
  auto it = levels.find(level);
  return it == levels.end() ? nullptr : &it->second;
}

EquationLevelState& EquationStates::add(int level, const std::vector<std::array<Vec3, 5>>& cells) {
  EquationLevelState& state = levels[level] = EquationLevelState{};
  state.level = level;
  for (const auto& at : cells) {
    EquationState& eq = state.equations.emplace_back();
    eq.Equ = at;
  }
  return state;
}

bool equationsSolved(const EquationLevelState& state) {
  if (!state.CompAllEqu) return false;
  for (const EquationState& eq : state.equations)
    if (!eq.CompEqu) return false;
  return true;
}

void countPass(const std::vector<Entity*>& movable, EquationLevelState& state) {
  const auto n = static_cast<std::int32_t>(movable.size());
  for (Entity* tile : movable) {
    // Two separate tests, as the counter has always been kept: with a counter outside 0 .. N
    // the order of the comparisons decides what a pass leaves.
    const bool placed = tile && tile->tag() == play::kTagStatic;
    if (placed) {
      state.Counter = wrapAdd(state.Counter, 1);
      if (state.Counter >= n) {
        state.CompAllEqu = true;
        state.Counter = n;
      }
    }
    if (!placed) {
      state.Counter = wrapSub(state.Counter, 1);
      if (state.Counter < n) {
        state.Counter = 0;
        state.CompAllEqu = false;
      }
    }
  }
}

bool cellScan(EquationLevelState& state, const std::vector<Entity*>& fixed,
              const std::vector<Entity*>& movable) {
  for (std::size_t i = 0; i < 5; ++i) {
    for (EquationState& eq : state.equations) {
      // A cell holds only what lies on it now: an emptied cell must not read as its last tile.
      eq.Value[i].reset();
      if (i == 1) eq.Left.clear();
      if (i == 3) eq.Right.clear();
      for (const std::vector<Entity*>* tiles : {&fixed, &movable}) {
        for (const Entity* tile : *tiles) {
          if (!tile || !positionsEqual(eq.Equ[i], tile->position())) continue;
          const std::string* face = faceOf(*tile);
          if (!face) return false;
          if (isSignFace(*face)) {
            // A sign counts only on a sign cell; on a number cell it leaves the cell without a number.
            if (i == 1) eq.Left = *face;
            if (i == 3) eq.Right = *face;
            continue;
          }
          const std::optional<std::int32_t> number = parseInteger(*face);
          if (!number) return false;
          eq.Value[i] = *number;
        }
      }
    }
  }
  return true;
}

void equationCheck(EquationLevelState& state) {
  for (EquationState& eq : state.equations) {
    eq.CompEqu = false;
    if (!eq.Value[0] || !eq.Value[2] || !eq.Value[4]) continue;  // an empty number cell
    const std::array<std::int32_t, 5> values = {*eq.Value[0], eq.Value[1].value_or(0), *eq.Value[2],
                                                eq.Value[3].value_or(0), *eq.Value[4]};
    const std::optional<std::int32_t> result = equationResult(eq.Left, eq.Right, values);
    if (!result) continue;  // no "=" on cell 1 or 3, both "=", or no operator beside the "="
    eq.Result = *result;
    const std::optional<std::int32_t> answer = equationAnswer(eq.Left, eq.Right, values);
    eq.CompEqu = answer && *result >= kLeastResult && *result == *answer;
  }
}

EquationCall runEquationRule(play::LevelController& controller, const LevelRow& row,
                             EquationLevelState& state) {
  play::LevelObjectSet* set = controller.levelSet(row.objectSet);
  if (!set) return EquationCall::Stopped;
  if (equationsSolved(state)) {
    controller.completionPath(*set, row.unlockKey);
    return EquationCall::Completed;
  }
  controller.trayPass(*set);
  controller.slotPass(*set);
  countPass(set->MovebleObject, state);
  if (!cellScan(state, set->StaticObject, set->MovebleObject)) return EquationCall::Stopped;
  equationCheck(state);
  return EquationCall::Judged;
}

play::Rule equationRule(const LevelRow& row) {
  return [&row](play::LevelController& controller) {
    auto* states = controller.entity().get<EquationStates>();
    if (EquationLevelState* state = states ? states->find(row.level) : nullptr)
      runEquationRule(controller, row, *state);
  };
}

}  // namespace tess::rules

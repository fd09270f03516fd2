#pragma once
// What an equation level's rule remembers from one call to the next, under the design's names:
// per equation the cells (Equ_<L>_<k>), what was read on them (_Value, _Left, _Right), the last
// result (_Result) and whether it is right (CompEqu_<L>_<k>); per level the placed-tile counter
// (Counter_<L>) and whether every movable tile is placed (CompAllEqu_<L>).
//
// The states live in one component on the level controller's entity, built from the boards each
// time the gameplay scene is built: every load starts every level afresh, and nothing of it is
// ever stored in the preferences.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tess::rules {

struct EquationState {
  // Where cells 0 to 4 lie, in reading order. Only the position matters: a cell takes the face
  // of whatever tile lies exactly there.
  std::array<Vec3, 5> Equ{};
  // Entry i: the number lying on cell i at the last scan, nothing when no number lay there.
  // Entries 1 and 3 take a number lying on a sign cell; no step reads them.
  std::array<std::optional<std::int32_t>, 5> Value{};
  std::int32_t Result = 0;  // the last result computed; kept while none can be
  std::string Left;         // the sign on cell 1 at the last scan, empty when none lay there
  std::string Right;        // the sign on cell 3, likewise
  bool CompEqu = false;     // right in the arrangement of the last check
};

struct EquationLevelState {
  int level = 0;                         // L, in its single form (level 10, not 10_10)
  std::vector<EquationState> equations;  // equation k is entry k - 1
  std::int32_t Counter = 0;
  bool CompAllEqu = false;
};

// The equation states of one gameplay scene, by level.
class EquationStates : public ComponentOf<EquationStates> {
 public:
  std::map<int, EquationLevelState> levels;

  // The state of `level`, or null for a level without one.
  EquationLevelState* find(int level);
  const EquationLevelState* find(int level) const;
  // A fresh state for `level` with one equation per entry of `cells`, every other value at its
  // natural start: no numbers, no signs, results 0, counter 0, flags false.
  EquationLevelState& add(int level, const std::vector<std::array<Vec3, 5>>& cells);
};

}  // namespace tess::rules

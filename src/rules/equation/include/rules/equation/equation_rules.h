#pragma once
// The equation rules of the Easy and Normal packs: one procedure driven by their Equation rows in
// the pack registry, each over its level's K equations. The rule reads the faces lying on the
// five cells of every equation and judges the arithmetic itself.
//
// One call, in this order: the completion test on the flags that earlier calls left; when it
// holds, the completion path and nothing more; otherwise the tray pass, the slot pass, the count
// pass, the cell scan and the equation check. The test reads only flags written by the later
// steps, so a level completes one call after its last flag turned true.
#include <vector>

#include "play/level_controller.h"
#include "rules/core/level_row.h"
#include "rules/equation/equation_state.h"

namespace tess::rules {

// How a call of the rule ended.
enum class EquationCall {
  Completed,  // the completion test held and the completion path ran
  Judged,     // every step ran
  Stopped,    // the scan met a face that is neither a sign nor an integer: the call ended there
};

// Completion test: CompAllEqu, then every CompEqu in order.
bool equationsSolved(const EquationLevelState& state);

// Count pass over the movable tiles: each placed tile ("StaticObject") adds 1 and, on reaching
// N, sets CompAllEqu and holds the counter at N; each other tile subtracts 1 and, below N, clears
// both. Signed 32-bit arithmetic that wraps, carried on from the previous pass.
void countPass(const std::vector<Entity*>& movable, EquationLevelState& state);

// Cell scan: cell index outermost, then equation, then the fixed tiles and the movable tiles in
// index order. A tile is read by its position alone (held or not, loose or placed); of several
// tiles on one cell the last writes last. A cell on which no tile lies holds nothing. False when
// a face fails the integer parse: the scan stops there and keeps what it wrote before.
bool cellScan(EquationLevelState& state, const std::vector<Entity*>& fixed,
              const std::vector<Entity*>& movable);

// Equation check: each equation is right exactly when, in the arrangement just scanned, its three
// number cells hold numbers, one of its two forms applies, and the result is at least 1 and
// equals its own answer (cell 4 when "=" is on cell 3, cell 0 when it is on cell 1).
void equationCheck(EquationLevelState& state);

// One call of the rule of `row` over the controller's set and `state`.
EquationCall runEquationRule(play::LevelController& controller, const LevelRow& row,
                             EquationLevelState& state);

// The rule of one Equation row for the controller's dispatch table. It finds its level's state
// on the controller's entity (EquationStates) and does nothing without one. `row` must outlive it.
play::Rule equationRule(const LevelRow& row);

}  // namespace tess::rules

#pragma once
// The equation rules of the Easy and Normal packs: one procedure driven by their Equation rows
// in the pack registry, each with its K equations.
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::rules {

// The rule of one Equation row for the controller's dispatch table, or an empty rule while the
// family judges nothing (the level then shows its board and never completes). It is made anew
// for every load of the scene, so the equation state it keeps starts from its authored values.
// `row` must outlive it.
play::Rule equationRule(const LevelRow& row);

}  // namespace tess::rules

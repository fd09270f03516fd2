#pragma once
// The slot rules of the Easy and Normal packs: one procedure driven by their PackSlot rows in
// the pack registry.
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::rules {

// The rule of one PackSlot row for the controller's dispatch table, or an empty rule while the
// family judges nothing (the level then shows its board and never completes). `row` must
// outlive it.
play::Rule slotRule(const LevelRow& row);

}  // namespace tess::rules

#pragma once
// The slot rules of the Easy and Normal packs: one procedure driven by their PackSlot rows in
// the pack registry. Each call judges the board from tile positions alone: when every tile
// 0 .. tiles-1 lies on its own slot or another slot of its group the level completes; otherwise
// the tray pass and the Easy/Normal slot pass re-tag and re-dress the tiles (MovedLook on any
// slot, right or wrong: a player sees nothing but completion).
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::rules {

// The rule of one PackSlot row for the controller's dispatch table. `row` must outlive it.
play::Rule slotRule(const LevelRow& row);

}  // namespace tess::rules

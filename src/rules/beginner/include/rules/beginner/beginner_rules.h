#pragma once
// The thirty Beginner slot rules: one procedure driven by the Beginner rows of the pack registry.
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::rules {

// Judges one Beginner level once over the controller's set named in the row: completion test,
// then either the completion path or the tray pass and the Beginner slot pass (none in the
// reduced form of level 1).
void runBeginnerRule(play::LevelController& controller, const LevelRow& row);

// The Beginner slot pass alone: marks every tile lying on one of the slots 0 .. m-1 right or wrong.
void beginnerSlotPass(play::LevelObjectSet& set, const LevelRow& row, bool isPress);

// Whether movable tiles 0 .. T-1 all lie on accepted slots.
bool beginnerComplete(const play::LevelObjectSet& set, const LevelRow& row);

// The rule of one Beginner row, for the controller's dispatch table. `row` must outlive it (the
// registry's rows live as long as the program).
play::Rule beginnerRule(const LevelRow& row);

}  // namespace tess::rules

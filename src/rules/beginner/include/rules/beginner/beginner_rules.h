#pragma once
// The thirty Beginner slot rules: one procedure driven by the rows of the level table.
#include "play/level_controller.h"
#include "rules/beginner/beginner_table.h"

namespace tess::rules {

// Judges one Beginner level once over the controller's set "Level_<n>": completion test, then
// either the completion path or the tray pass and the Beginner slot pass (level 1: no slot pass).
void runBeginnerRule(play::LevelController& controller, const BeginnerRow& row);

// The Beginner slot pass alone: marks every tile lying on one of the slots 0 .. m-1 right or wrong.
void beginnerSlotPass(play::LevelObjectSet& set, const BeginnerRow& row, bool isPress);

// Whether movable tiles 0 .. T-1 all lie on accepted slots.
bool beginnerComplete(const play::LevelObjectSet& set, const BeginnerRow& row);

// Fills the controller's dispatch table with LEVEL_1 .. LEVEL_30.
void registerBeginnerRules(play::LevelController& controller);

}  // namespace tess::rules

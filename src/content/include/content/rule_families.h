#pragma once
// Where each rule family plugs into the game: one registration point per rule kind.
#include <vector>

#include "boards/board.h"
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::content {

// The rule that judges `row`, from the family of its kind; empty while that family judges
// nothing, so the level shows its board and never completes.
play::Rule ruleFor(const rules::LevelRow& row);

// Fills the controller's dispatch table from its pack's rows.
void registerRules(play::LevelController& controller);

// Gives the rules that keep state between calls their starting state from the boards: the
// equation rules get one EquationStates on the controller's entity, with every equation of
// every equation board at its natural start. Called at each build of the scene, so a reload
// starts every level afresh.
void addRuleState(play::LevelController& controller, const std::vector<boards::Board>& boards);

}  // namespace tess::content

#pragma once
// Where each rule family plugs into the game: one registration point per rule kind.
#include "play/level_controller.h"
#include "rules/core/level_row.h"

namespace tess::content {

// The rule that judges `row`, from the family of its kind; empty while that family judges
// nothing, so the level shows its board and never completes.
play::Rule ruleFor(const rules::LevelRow& row);

// Fills the controller's dispatch table from its pack's rows.
void registerRules(play::LevelController& controller);

}  // namespace tess::content

/*
 * Turns each level row of the controller's pack into a play rule chosen by the row's kind, and
 * gives the controller the equations that equation levels work on. Both steps read the
 * controller's own pack.
 */
#include "content/rule_families.h"

#include "rules/beginner/beginner_rules.h"
#include "rules/equation/equation_rules.h"
#include "rules/equation/equation_state.h"
#include "rules/slot/slot_rules.h"

namespace tess::content {

play::Rule ruleFor(const rules::LevelRow& row) {
  switch (row.kind) {
    case rules::RuleKind::BeginnerSlot:
      return rules::beginnerRule(row);
    case rules::RuleKind::PackSlot:
      return rules::slotRule(row);
    case rules::RuleKind::Equation:
      return rules::equationRule(row);
  }
  // An empty rule tests false, so registerRules leaves such a row out.
  return {};
}

void registerRules(play::LevelController& controller) {
  for (const rules::LevelRow& row : controller.pack().rows)
    if (play::Rule rule = ruleFor(row))
      controller.addRule({row.level, row.rule, row.objectSet, std::move(rule)});
}

void addRuleState(play::LevelController& controller, const std::vector<boards::Board>& boards) {
  rules::EquationStates* states = nullptr;
  for (const boards::Board& board : boards) {
    const rules::LevelRow* row = controller.pack().row(board.level);
    if (!row || row->kind != rules::RuleKind::Equation) continue;
    // Added at the first equation board and shared by the later ones; without such a board the
    // entity gets no component.
    if (!states) states = &controller.entity().add<rules::EquationStates>();
    states->add(board.level, board.equations);
  }
}

}  // namespace tess::content

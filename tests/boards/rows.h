#pragma once
// Level rows made up for board tests, shaped as the pack registry makes them.
#include <string>

#include "rules/core/level_row.h"

namespace tess::testing {

inline rules::LevelRow slotRow(int level, int tiles, rules::SlotGroups groups = {}) {
  rules::LevelRow row;
  row.level = level;
  row.kind = rules::RuleKind::BeginnerSlot;
  row.rule = "LEVEL_" + std::to_string(level);
  row.objectSet = "Level_" + std::to_string(level);
  row.tiles = tiles;
  row.groups = std::move(groups);
  return row;
}

inline rules::LevelRow equationRow(int level, int equations) {
  rules::LevelRow row = slotRow(level, 0);
  row.kind = rules::RuleKind::Equation;
  row.equations = equations;
  return row;
}

}  // namespace tess::testing

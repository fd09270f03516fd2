#include "rules/slot/slot_rules.h"

#include <cstddef>

#include "rules/core/slot_groups.h"

namespace tess::rules {

namespace {

void runSlotRule(play::LevelController& controller, const LevelRow& row) {
  play::LevelObjectSet* set = controller.levelSet(row.objectSet);
  if (!set) return;
  // Positions alone decide: the test never reads the pointer, a face, a tag or a look, so it can
  // hold while a tile is still held, and the completion path then runs instead of the passes.
  const bool complete = allOnAcceptedSlots(row.groups, row.tiles, [set](int tile, int slot) {
    return play::tileOnSlot(*set, static_cast<std::size_t>(tile), static_cast<std::size_t>(slot));
  });
  if (complete) {
    controller.completionPath(*set, row.unlockKey);
    return;
  }
  controller.trayPass(*set);
  controller.slotPass(*set);
}

}  // namespace

play::Rule slotRule(const LevelRow& row) {
  return [&row](play::LevelController& c) { runSlotRule(c, row); };
}

}  // namespace tess::rules

#include "rules/beginner/beginner_rules.h"

#include <string>

#include "play/tile.h"
#include "rules/core/slot_groups.h"

namespace tess::rules {

namespace {

using play::LevelObjectSet;

// Null for a missing entry, so a short authored array is skipped rather than overrun.
Entity* at(const std::vector<Entity*>& array, std::size_t i) {
  return i < array.size() ? array[i] : nullptr;
}

void markPlaced(Entity& tile, bool right) {
  play::setLooks(tile, false, right, !right, false);
  tile.setTag(play::kTagStatic);
}

}  // namespace

bool beginnerComplete(const LevelObjectSet& set, const LevelRow& row) {
  // A tile the array does not hold lies on no slot.
  return allOnAcceptedSlots(row.groups, row.tiles, [&set](int tile, int slot) {
    return play::tileOnSlot(set, static_cast<std::size_t>(tile), static_cast<std::size_t>(slot));
  });
}

void beginnerSlotPass(LevelObjectSet& set, const LevelRow& row, bool isPress) {
  if (isPress) return;  // every step of the pass waits for the pointer to be up
  const std::size_t m = set.MovebleObject.size();
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      Entity* tile = set.MovebleObject[i];
      const bool here = play::tileOnSlot(set, i, j);
      if (here) play::setColliderSize(*tile, play::kPlacedSize);

      // A group member on another member's slot is right; this runs after every slot look, so
      // such a member always ends the pass in RightLook.
      for (const auto& group : row.groups) {
        for (int a : group) {
          Entity* member = at(set.MovebleObject, static_cast<std::size_t>(a));
          if (!member) continue;
          for (int b : group) {
            if (b == a || !play::tileOnSlot(set, static_cast<std::size_t>(a), static_cast<std::size_t>(b)))
              continue;
            markPlaced(*member, true);
            break;
          }
        }
      }

      if (here) markPlaced(*tile, i == j);
    }
  }
}

void runBeginnerRule(play::LevelController& controller, const LevelRow& row) {
  LevelObjectSet* set = controller.levelSet(row.objectSet);
  if (!set) return;
  if (beginnerComplete(*set, row)) {
    controller.completionPath(*set, row.unlockKey, row.completionTiles);
    return;
  }
  controller.trayPass(*set);
  if (row.slotPass) beginnerSlotPass(*set, row, controller.isPress());
}

play::Rule beginnerRule(const LevelRow& row) {
  return [&row](play::LevelController& c) { runBeginnerRule(c, row); };
}

}  // namespace tess::rules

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
  if (m == 0) return;
  // The pass reads as a walk over every tile and slot that judges the groups at each step.
  // Nothing it writes (looks, tags, collider sizes) moves a tile, so every step sees the same
  // places, and the end state is what the last write to each tile leaves: the slot look of the
  // last slot it lies on, unless its group marks it right, which the walk does after every slot
  // look. That end state is written here directly, with each group judged once.
  for (std::size_t i = 0; i < m; ++i) {
    Entity* tile = set.MovebleObject[i];
    if (!tile) continue;
    const Vec3 place = tile->position();
    std::size_t last = m;  // none
    for (std::size_t j = 0; j < m; ++j) {
      const Entity* slot = at(set.BlankObject, j);
      if (slot && positionsEqual(place, slot->position())) last = j;
    }
    if (last == m) continue;
    play::setColliderSize(*tile, play::kPlacedSize);
    markPlaced(*tile, i == last);
  }

  // A group member on another member's slot is right.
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

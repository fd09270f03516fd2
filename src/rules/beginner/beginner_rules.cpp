#include "rules/beginner/beginner_rules.h"

#include <string>

#include "play/tile.h"

namespace tess::rules {

namespace {

using play::LevelObjectSet;

// Null for a missing entry, so a short authored array is skipped rather than overrun.
Entity* at(const std::vector<Entity*>& array, std::size_t i) {
  return i < array.size() ? array[i] : nullptr;
}

bool onSlot(const LevelObjectSet& set, std::size_t tile, std::size_t slot) {
  Entity* t = at(set.MovebleObject, tile);
  Entity* s = at(set.BlankObject, slot);
  return t && s && play::samePlace(*t, *s);
}

const std::vector<int>* groupOf(const BeginnerRow& row, int tile) {
  for (const auto& group : row.groups)
    for (int member : group)
      if (member == tile) return &group;
  return nullptr;
}

void markPlaced(Entity& tile, bool right) {
  play::setLooks(tile, false, right, !right, false);
  tile.setTag(play::kTagStatic);
}

}  // namespace

bool beginnerComplete(const LevelObjectSet& set, const BeginnerRow& row) {
  for (int k = 0; k < row.tiles; ++k) {
    const auto tile = static_cast<std::size_t>(k);
    // A tile the array does not hold lies on no slot.
    if (!at(set.MovebleObject, tile)) return false;
    bool accepted = onSlot(set, tile, tile);
    if (const auto* group = groupOf(row, k))
      for (int other : *group)
        if (!accepted && other != k) accepted = onSlot(set, tile, static_cast<std::size_t>(other));
    if (!accepted) return false;
  }
  return true;
}

void beginnerSlotPass(LevelObjectSet& set, const BeginnerRow& row, bool isPress) {
  if (isPress) return;  // every step of the pass waits for the pointer to be up
  const std::size_t m = set.MovebleObject.size();
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      Entity* tile = set.MovebleObject[i];
      const bool here = onSlot(set, i, j);
      if (here) play::setColliderSize(*tile, play::kPlacedSize);

      // A group member on another member's slot is right; this runs after every slot look, so
      // such a member always ends the pass in RightLook.
      for (const auto& group : row.groups) {
        for (int a : group) {
          Entity* member = at(set.MovebleObject, static_cast<std::size_t>(a));
          if (!member) continue;
          for (int b : group) {
            if (b == a || !onSlot(set, static_cast<std::size_t>(a), static_cast<std::size_t>(b))) continue;
            markPlaced(*member, true);
            break;
          }
        }
      }

      if (here) markPlaced(*tile, i == j);
    }
  }
}

void runBeginnerRule(play::LevelController& controller, const BeginnerRow& row) {
  LevelObjectSet* set = controller.levelSet("Level_" + std::to_string(row.level));
  if (!set) return;
  const bool levelOne = row.level == 1;
  if (beginnerComplete(*set, row)) {
    // Level 1 finishes its one tile and slot only, whatever the arrays hold.
    controller.completionPath(*set, row.unlockKey, levelOne ? 1 : static_cast<std::size_t>(-1));
    return;
  }
  controller.trayPass(*set);
  if (!levelOne) beginnerSlotPass(*set, row, controller.isPress());
}

void registerBeginnerRules(play::LevelController& controller) {
  for (const BeginnerRow& row : beginnerRows()) {
    controller.addRule({row.level, row.rule, "Level_" + std::to_string(row.level),
                        [&row](play::LevelController& c) { runBeginnerRule(c, row); }});
  }
}

}  // namespace tess::rules

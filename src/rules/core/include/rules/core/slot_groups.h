#pragma once
// Which slots a movable tile of a slot rule is accepted on: its own slot and the other slots of
// its group. The rules never read faces; the group data is all there is.
#include <cstddef>

#include "rules/core/level_row.h"

namespace tess::rules {

// The group that holds `tile`, or null.
inline const std::vector<int>* groupOf(const SlotGroups& groups, int tile) {
  for (const auto& group : groups)
    for (int member : group)
      if (member == tile) return &group;
  return nullptr;
}

// Whether slot `slot` accepts movable tile `tile`.
inline bool accepts(const SlotGroups& groups, int tile, int slot) {
  if (tile == slot) return true;
  const std::vector<int>* group = groupOf(groups, tile);
  if (!group) return false;
  for (int member : *group)
    if (member == slot) return true;
  return false;
}

// The completion test of a slot rule: every tile 0 .. tiles-1 lies on an accepted slot, where
// `onSlot(tile, slot)` says whether it lies there. Tiles in ascending order, the own slot first,
// then the group's other slots ascending; it stops at the first tile that lies on none. Two
// tiles on one slot are not a failure: the test asks tile by tile.
template <class OnSlot>
bool allOnAcceptedSlots(const SlotGroups& groups, int tiles, OnSlot&& onSlot) {
  for (int k = 0; k < tiles; ++k) {
    bool accepted = onSlot(k, k);
    if (const std::vector<int>* group = groupOf(groups, k))
      for (std::size_t m = 0; !accepted && m < group->size(); ++m)
        if ((*group)[m] != k) accepted = onSlot(k, (*group)[m]);
    if (!accepted) return false;
  }
  return true;
}

}  // namespace tess::rules

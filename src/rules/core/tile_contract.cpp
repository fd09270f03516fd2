/*
 * Reads a tile's face text and looks through fixed child indices, testing the child count first so
 * that a tile with fewer children is tolerated.
 */
#include "rules/core/tile_contract.h"

#include "platform/builtins.h"

namespace tess::rules {

const std::string* faceOf(const Entity& tile) {
  if (tile.childCount() <= kFaceChild) return nullptr;
  const auto* face = tile.child(kFaceChild).get<FaceText>();
  return face ? &face->text : nullptr;
}

unsigned activeLooks(const Entity& tile) {
  unsigned on = 0;
  for (std::size_t look = kIdleLook; look <= kMovedLook && look < tile.childCount(); ++look)
    if (tile.child(look).activeSelf()) on |= 1u << (look - 1);
  return on;
}

}  // namespace tess::rules

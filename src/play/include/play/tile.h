#pragma once
// The tile contract as the play code sees it: child 0 is the face text, children 1 to 4 the
// looks, a box collider on the tile itself, and the five authored tags.
#include <cstddef>

#include "platform/builtins.h"
#include "platform/entity.h"
#include "rules/core/tile_contract.h"

namespace tess::play {

inline constexpr const char* kTagDummyCube = "DummyCube";
inline constexpr const char* kTagMoveble = "MovebleObject";
inline constexpr const char* kTagStatic = "StaticObject";
inline constexpr const char* kTagBlank = "BlankObject";

using rules::kIdleLook;
using rules::kMovedLook;
using rules::kRightLook;
using rules::kWrongLook;

inline constexpr Vec3 kLooseSize{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kPlacedSize{0.5f, 1.0f, 0.5f};

// A held tile rides at this height, above every slot and tray cell.
inline constexpr float kHoverHeight = 0.6f;

// The board area, inclusive at its edges.
inline constexpr float kAreaMinX = -7.5f;
inline constexpr float kAreaMaxX = 7.5f;
inline constexpr float kAreaMinZ = -4.5f;
inline constexpr float kAreaMaxZ = 3.5f;

// Switches one child of a tile; a tile without that child is left alone.
inline void setChildActive(Entity& tile, std::size_t index, bool on) {
  if (index < tile.childCount()) tile.child(index).setActive(on);
}

// Sets the four looks in the order IdleLook, RightLook, WrongLook, MovedLook.
inline void setLooks(Entity& tile, bool idle, bool right, bool wrong, bool moved) {
  setChildActive(tile, kIdleLook, idle);
  setChildActive(tile, kRightLook, right);
  setChildActive(tile, kWrongLook, wrong);
  setChildActive(tile, kMovedLook, moved);
}

// Only `look` on (one of kIdleLook .. kMovedLook).
inline void showOnly(Entity& tile, std::size_t look) {
  setLooks(tile, look == kIdleLook, look == kRightLook, look == kWrongLook, look == kMovedLook);
}

inline void setColliderSize(Entity& tile, const Vec3& size) {
  if (auto* box = tile.get<BoxCollider>()) box->size = size;
}

inline bool samePlace(const Entity& a, const Entity& b) {
  return positionsEqual(a.position(), b.position());
}

}  // namespace tess::play

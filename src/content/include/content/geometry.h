#pragma once
// Where things sit on a gameplay board, shared by the scene builder, the board loader and the
// checker. Boards are laid out on a grid of `kPitch` world units in x and z on the plane y = 0.
//
// Sizes are chosen so that resting colliders never touch their neighbours and a released tile
// can never overlap two snap targets at once: neighbouring centres are one pitch apart, and
// a loose tile (1 wide) plus a target (kTargetSize wide) is exactly one pitch.
#include "platform/math.h"
#include "play/tile.h"

namespace tess::content {

inline constexpr float kPitch = 1.3f;
inline constexpr float kRestHeight = 0.0f;                 // centre height of tiles, slots and tray cells
inline constexpr float kHoverHeight = play::kHoverHeight;  // a held tile rides at this height

// The sizes the rules give a tile's collider, so the checker proves what play will do.
inline constexpr Vec3 kLooseTileCollider = play::kLooseSize;
inline constexpr Vec3 kPlacedTileCollider = play::kPlacedSize;
inline constexpr Vec3 kFixedTileCollider{1.0f, 1.0f, 1.0f};
inline constexpr float kTargetSize = 0.3f;  // slot and tray-cell colliders, x and z
// Thin, so a tile hovering at kHoverHeight (its bottom at 0.1) clears every target by a margin
// that a frame of falling never closes: targets are touched only once a tile is let go.
inline constexpr Vec3 kTargetCollider{kTargetSize, 0.1f, kTargetSize};

inline constexpr Vec3 kTileVisual{1.0f, 0.36f, 1.0f};
inline constexpr Vec3 kTargetVisual{1.08f, 0.06f, 1.08f};

// The board area: every tray cell, slot and resting tile lies inside it. It is the area outside
// which a let-go tile returns to the tray.
inline constexpr float kBoardMinX = play::kAreaMinX;
inline constexpr float kBoardMaxX = play::kAreaMaxX;
inline constexpr float kBoardMinZ = play::kAreaMinZ;
inline constexpr float kBoardMaxZ = play::kAreaMaxZ;

// Grid cell (column, row) to world. Column 0 / row 0 is the top-left cell, as the player sees it,
// of an 11 x 6 grid inside the board area; the bottom row (row 5) is where the tray usually sits.
// The camera stands on the player's side (-z) looking towards +z, so in this right-handed world
// screen-right is -x: columns grow towards -x, rows towards the player (-z).
inline constexpr int kGridColumns = 11;
inline constexpr int kGridRows = 6;
inline Vec3 gridToWorld(int column, int row) {
  const float x = (static_cast<float>(kGridColumns - 1) * 0.5f - static_cast<float>(column)) * kPitch;
  const float z = 3.0f - static_cast<float>(row) * kPitch;
  return {x, kRestHeight, z};
}
// The inverse, in fractional cells, for positions that may lie between cells.
inline Vec2 worldToGrid(const Vec3& world) {
  return {static_cast<float>(kGridColumns - 1) * 0.5f - world.x / kPitch, (3.0f - world.z) / kPitch};
}

// The gameplay camera looks down on the board from above the player's side. The field of view
// keeps the whole grid on a 16:9 screen with room for the level text and buttons above it, and
// keeps the tray row high enough that the pointer carrying a tile (15 % of the screen height
// below it) stays on the screen.
inline constexpr Vec3 kCameraPosition{0.0f, 12.5f, -6.2f};
inline constexpr Vec3 kCameraTarget{0.0f, 0.0f, -0.55f};
inline constexpr Vec3 kCameraUp{0.0f, 1.0f, 0.0f};
inline constexpr float kCameraFovY = 42.0f;
inline Quat gameplayCameraRotation() {
  return glm::quatLookAt(glm::normalize(kCameraTarget - kCameraPosition), kCameraUp);
}

}  // namespace tess::content

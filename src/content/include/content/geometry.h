#pragma once
// Where things sit on a gameplay board, shared by the scene builder, the board loader and the
// checker. Boards are laid out on a grid of `kPitch` world units in x and z on the plane y = 0.
//
// Sizes are chosen so that resting colliders never touch their neighbours and a released tile
// can never overlap two snap targets at once: neighbouring centres are one pitch apart, and
// a loose tile (1 wide) plus a target (kTargetSize wide) is exactly one pitch.
#include "platform/math.h"

namespace tess::content {

inline constexpr float kPitch = 1.3f;
inline constexpr float kRestHeight = 0.0f;   // centre height of tiles, slots and tray cells
inline constexpr float kHoverHeight = 0.6f;  // a held tile rides at this height

inline constexpr Vec3 kLooseTileCollider{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kPlacedTileCollider{0.5f, 1.0f, 0.5f};
inline constexpr Vec3 kFixedTileCollider{1.0f, 1.0f, 1.0f};
inline constexpr float kTargetSize = 0.3f;  // slot and tray-cell colliders, x and z
inline constexpr Vec3 kTargetCollider{kTargetSize, 0.2f, kTargetSize};

inline constexpr Vec3 kTileVisual{1.0f, 0.36f, 1.0f};
inline constexpr Vec3 kTargetVisual{1.08f, 0.06f, 1.08f};

// The board area: every tray cell, slot and resting tile lies inside it.
inline constexpr float kBoardMinX = -7.5f;
inline constexpr float kBoardMaxX = 7.5f;
inline constexpr float kBoardMinZ = -4.5f;
inline constexpr float kBoardMaxZ = 3.5f;

// Grid cell (column, row) to world: columns grow to +x, rows grow towards the player (-z).
// Column 0 / row 0 is the top-left cell of an 11 x 6 grid inside the board area; the bottom row
// (row 5) is where the tray usually sits.
inline constexpr int kGridColumns = 11;
inline constexpr int kGridRows = 6;
inline Vec3 gridToWorld(int column, int row) {
  const float x = (static_cast<float>(column) - static_cast<float>(kGridColumns - 1) * 0.5f) * kPitch;
  const float z = 3.0f - static_cast<float>(row) * kPitch;
  return {x, kRestHeight, z};
}

// The gameplay camera looks down on the board from above the player's side.
inline constexpr Vec3 kCameraPosition{0.0f, 12.5f, -6.2f};
inline constexpr Vec3 kCameraTarget{0.0f, 0.0f, -0.55f};
inline constexpr float kCameraFovY = 50.0f;

}  // namespace tess::content

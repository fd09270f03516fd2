#pragma once
// Where things sit on a gameplay board, shared by the scene builder, the board loader and the
// checker. Boards are laid out on a grid (packs::Grid: columns, rows, pitch, scale) on the plane
// y = 0; a board file names its grid or takes its pack's.
//
// Sizes are chosen so that resting colliders never touch their neighbours and a released tile
// can never overlap two snap targets at once: neighbouring centres are one pitch apart, and
// a loose tile (1 wide) plus a target (kTargetSize wide), both at the grid's scale, must fit in
// one pitch.
#include <algorithm>

#include "packs/packs.h"
#include "platform/math.h"
#include "play/tile.h"

namespace tess::boards {

inline constexpr float kRestHeight = 0.0f;                 // centre height of tiles, slots and tray cells
inline constexpr float kHoverHeight = play::kHoverHeight;  // a held tile rides at this height

// The sizes the rules give a tile's collider, so the checker proves what play will do. World
// sizes are these times the grid's scale.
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

// Grid cell (column, row) to world. Column 0 / row 0 is the top-left cell, as the player sees it.
// The grid is centred across the board area and its top row lies half a tile inside the far
// edge (3.0 for the Beginner grid, where the board has always been). The camera stands on the
// player's side (-z) looking towards +z, so in this right-handed world screen-right is -x:
// columns grow towards -x, rows towards the player (-z). The default grid is the Beginner pack's.
inline float gridTopZ(const packs::Grid& grid) {
  return kBoardMaxZ - 0.5f * grid.scale;
}
inline Vec3 gridToWorld(int column, int row, const packs::Grid& grid = {}) {
  const float x = (static_cast<float>(grid.columns - 1) * 0.5f - static_cast<float>(column)) * grid.pitch;
  const float z = gridTopZ(grid) - static_cast<float>(row) * grid.pitch;
  return {x, kRestHeight, z};
}
// The inverse, in fractional cells, for positions that may lie between cells.
inline Vec2 worldToGrid(const Vec3& world, const packs::Grid& grid = {}) {
  return {static_cast<float>(grid.columns - 1) * 0.5f - world.x / grid.pitch,
          (gridTopZ(grid) - world.z) / grid.pitch};
}

// The gameplay camera looks down on the board from above the player's side. It is framed for the
// grid: the Beginner grid's pose below, moved back in proportion to how much wider or deeper the
// grid's tiles reach and kept at the same place relative to the grid's centre. That keeps the whole
// grid on a 16:9 screen with room for the level text and buttons above it, and the tray row high
// enough that the pointer carrying a tile (15 % of the screen height below it) stays on screen.
inline constexpr Vec3 kCameraPosition{0.0f, 12.5f, -6.2f};  // for the Beginner grid
inline constexpr Vec3 kCameraTarget{0.0f, 0.0f, -0.55f};
inline constexpr Vec3 kCameraUp{0.0f, 1.0f, 0.0f};
inline constexpr float kCameraFovY = 42.0f;
// The board spans a 16:9 screen from side to side near the tray; narrower screens see more
// above and below instead of losing its sides.
inline constexpr float kCameraFitAspect = 16.0f / 9.0f;

struct CameraPose {
  Vec3 position;
  Vec3 target;
  Quat rotation() const { return glm::quatLookAt(glm::normalize(target - position), kCameraUp); }
};

inline CameraPose gameplayCamera(const packs::Grid& grid = {}) {
  const auto reach = [](const packs::Grid& g) {
    return Vec2(static_cast<float>(g.columns - 1) * g.pitch + g.scale,
                static_cast<float>(g.rows - 1) * g.pitch + g.scale);
  };
  const auto centreZ = [](const packs::Grid& g) {
    return gridTopZ(g) - static_cast<float>(g.rows - 1) * g.pitch * 0.5f;
  };
  const packs::Grid beginner{};
  const Vec2 r = reach(grid) / reach(beginner);
  const float s = std::max(r.x, r.y);
  const Vec3 target{kCameraTarget.x, kCameraTarget.y,
                    centreZ(grid) + (kCameraTarget.z - centreZ(beginner)) * s};
  return {target + (kCameraPosition - kCameraTarget) * s, target};
}

}  // namespace tess::boards

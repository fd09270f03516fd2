#pragma once
// One level's board as authored data: what the board files hold once parsed, what the checker
// proves and what the gameplay-scene builder turns into entities.
#include <array>
#include <string>
#include <vector>

#include "packs/packs.h"
#include "platform/math.h"

namespace tess::boards {

struct BoardCell {
  std::string face;  // a decimal integer or "=", "+", "-", "*"
  Vec3 position{0.0f};
};

struct Board {
  int level = 0;
  std::string setName;                         // the level object set it fills: "Level_3", "Level_2_2"
  std::vector<BoardCell> fixed;                // fixed tiles, in index order
  std::vector<BoardCell> slots;                // slot i with the face of its home tile, movable tile i
  std::vector<Vec3> trays;                     // tray cells
  std::vector<int> startTray;                  // movable tile i starts on trays[startTray[i]]
  std::vector<std::array<Vec3, 5>> equations;  // five-cell runs (equation levels), in the rule's order
  packs::Grid grid;                            // where its cells lie: its file's or its pack's grid
  std::string sourceFile;                      // where it was read from, for messages
  int sourceLine = 0;

  std::size_t tileCount() const { return slots.size(); }
  const std::string& tileFace(std::size_t i) const { return slots[i].face; }
  Vec3 tileStart(std::size_t i) const { return trays[static_cast<std::size_t>(startTray[i])]; }
};

}  // namespace tess::boards

#pragma once
// Board files: one human-readable text file per pack (data/boards/<pack>.txt), described in
// docs/boards.md. A board file is outside input, so the parser never trusts it: every problem is
// reported as "<file>:<line>: level <n>: <reason>" and parsing goes on with the next level.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board.h"
#include "rules/core/face.h"

namespace tess::boards {

struct BoardFile {
  std::string pack;  // the name on the file's "pack" line
  std::vector<Board> boards;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// Parses the text of a board file; `sourceName` is what messages call the file.
BoardFile parseBoardFile(std::string_view text, const std::string& sourceName);
// Reads and parses a file; an unreadable file is one error.
BoardFile readBoardFile(const std::string& path);

// A face as tiles show it: a decimal integer without sign or leading zeros (up to 9999), or
// one of "=", "+", "-", "*".
using rules::isNumberFace;
using rules::isSignFace;
using rules::isValidFace;

struct GridCell {
  int column = 0;
  int row = 0;
  bool operator==(const GridCell&) const = default;
};
// The grid cell at a world position, when the position lies exactly (within round-off) on one.
std::optional<GridCell> gridCellAt(const Vec3& position, const packs::Grid& grid = {});
// "column 3, row 2" for a grid position, else "x 1.25, z -0.4": for messages.
std::string describePosition(const Vec3& position, const packs::Grid& grid = {});

// The level block of a board in the file format (grid rows and equation lines) on the board's
// grid, for the generator.
// Fails (nullopt) when an entity lies off the grid or two share a cell.
std::optional<std::string> formatBoard(const Board& board);

}  // namespace tess::boards

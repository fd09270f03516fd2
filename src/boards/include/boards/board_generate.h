#pragma once
// Proposes boards for a level's row: equations laid out crossword-style, values drawn to fit the
// crossings, slots chosen so that the row's slot groups share a face, then proven by the board
// checker. The same row, pack size and seed always give the same board, on every platform
// (the generator draws from its own random source, not from the standard distributions).
#include <cstdint>
#include <optional>
#include <string>

#include "boards/board.h"
#include "boards/board_check.h"

namespace tess::boards {

struct GenerateOptions {
  int tiles = 0;          // how many movable tiles; 0 takes the row's (equation rows have none)
  int equations = 0;      // how many equations; 0 takes an equation row's K, else picks from the tile count
  int maxNumber = 0;      // largest operand; 0 picks from the level's place in the pack
  std::string operators;  // some of "+-*"; empty picks from the level's place in the pack
  bool listEquations = false;  // write the runs out, as equation rows always do
  packs::Grid grid;            // the board's grid; the Beginner pack's unless told
  int attempts = 4000;
};

struct GeneratedBoard {
  std::optional<Board> board;
  std::string failure;  // why nothing was found, when board is empty
};

// `packLevels` is the number of levels of the pack, so difficulty rises through it.
GeneratedBoard generateBoard(const rules::LevelRow& row, int packLevels, std::uint64_t seed,
                             const GenerateOptions& options = {});

}  // namespace tess::boards

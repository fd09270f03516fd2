#pragma once
// Proves a board against the rule that judges its level before the game uses it. Every failure
// is one message, "<file>:<line>: level <n>: <reason>", naming the cell or tile concerned.
//
// What is proven (docs/boards.md lists it with the reasons):
//  - the set name is the row's object set; on slot rows the tile count and slot groups match
//    the row and tiles share a face exactly within a group; equation rows list their equations;
//  - every entity lies on the board surface inside the board area; no resting colliders
//    overlap; snap targets are far enough apart that a falling tile never touches two;
//  - every slot and tray cell can be reached by a drag with the gameplay camera;
//  - the board's runs are well-formed five-cell equations, all true with every tile home;
//  - the puzzle has one solution up to swapping equal faces; the tray does not give it away,
//    and its rows are alike, none with fewer than half the cells of the fullest.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board.h"
#include "packs/packs.h"
#include "rules/core/equation.h"
#include "rules/core/level_row.h"

namespace tess::boards {

// ---- equations ----

// A maximal run of occupied grid cells (fixed tiles and slots) of length two or more.
struct BoardRun {
  std::vector<std::array<int, 2>> cells;  // (column, row), in reading order
  bool across = true;
};

// The maximal runs of a grid `columns` wide and `rows` high: every across run, line by line,
// then every down run. `occupied(column, row)` says which cells hold a tile or slot.
std::vector<BoardRun> findRuns(int columns, int rows,
                               const std::function<bool(int column, int row)>& occupied);

using rules::equationHolds;
using rules::equationWellFormed;

// ---- the camera ----

// The gameplay camera's view of a world point on a screen of the given size: x, y in pixels
// (origin bottom-left), z the depth along the camera's forward axis. The same maths as the
// engine's camera with the pose the grid gives it and the field of view of content/geometry.h.
Vec3 gameplayWorldToScreen(const Vec3& world, int screenWidth, int screenHeight,
                           const packs::Grid& grid = {});

// ---- checking ----

// How much of the proof runs. The fairness search grows about threefold with every tile, so the
// game does not run it at each start: boards are proven in full by the tests and by
// `tessarin-levels check`, and a start checks only what the game needs to build and play them
// (counts and groups, geometry, equations true with every tile home).
enum class Proof { Full, Structure };

inline constexpr std::uint64_t kSearchLimit = 50'000'000;  // search steps before giving up
// The distinct solutions of an equation board are counted up to this many.
inline constexpr std::uint64_t kSolutionCap = 1000;

// Every reason the board fails its row; empty when it passes. `searchLimit` bounds the fairness
// search and the count of solutions (steps), so that no input can hang the checker. For an
// equation row proven in full, `solutions` (when given) receives how many arrangements of the
// tray's faces (equal faces counted once) make every equation right, the home one included, up
// to kSolutionCap: the rule accepts each of them.
std::vector<std::string> checkBoard(const Board& board, const rules::LevelRow& row,
                                    std::uint64_t searchLimit = kSearchLimit, Proof proof = Proof::Full,
                                    std::optional<std::uint64_t>* solutions = nullptr);

// How long the proof of one board took (wall clock), so designers see what a board costs.
struct BoardProof {
  int level = 0;
  double seconds = 0.0;
  std::optional<std::uint64_t> solutions;  // equation boards: their distinct solutions (checkBoard)
};

// A pack: at most one board per row, in level order, each passing checkBoard; one for every row
// unless `everyRow` is false (a pack whose boards are still being designed). When `proofs` is
// given, each board's proof time is appended to it.
std::vector<std::string> checkPack(const std::vector<Board>& boards, const std::vector<rules::LevelRow>& rows,
                                   const std::string& sourceName, bool everyRow = true,
                                   std::vector<BoardProof>* proofs = nullptr, Proof proof = Proof::Full);

struct CheckedPack {
  std::string pack;
  std::vector<Board> boards;        // empty unless every board passed
  std::vector<std::string> errors;  // parse and check errors, one per line
  std::vector<BoardProof> proofs;   // every board proven, in level order
  bool ok() const { return errors.empty(); }
  // The board whose proof took longest, or null when none was proven.
  const BoardProof* slowest() const;
};

// Loads a pack file and proves every board of it against the rows of the pack it names (in the
// pack registry). The game refuses to start unless this passes at Proof::Structure.
CheckedPack loadCheckedPack(const std::string& path, Proof proof = Proof::Full);

}  // namespace tess::boards

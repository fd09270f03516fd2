#include "boards/board_generate.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "boards/board_file.h"
#include "boards/geometry.h"

namespace tess::boards {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0. The modulo bias is negligible for the small n used here.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i)
      std::swap(v[i - 1], v[static_cast<std::size_t>(below(static_cast<int>(i)))]);
  }

 private:
  std::uint64_t state_;
};

struct Placement {
  int column = 0;
  int row = 0;
  bool across = true;
  std::array<int, 2> cell(int k) const {
    return across ? std::array<int, 2>{column + k, row} : std::array<int, 2>{column, row + k};
  }
};

using Key = std::pair<int, int>;  // (column, row)

class Layout {
 public:
  Layout(int columns, int rows) : columns_(columns), rows_(rows) {}

  bool fits(const Placement& p) const {
    for (int k = 0; k < 5; ++k) {
      const auto c = p.cell(k);
      if (c[0] < 0 || c[0] >= columns_ || c[1] < 0 || c[1] >= rows_) return false;
      const auto it = owners_.find({c[0], c[1]});
      if (it == owners_.end()) continue;
      // A shared cell is a number of both equations, and equations never share a direction.
      if (k % 2 != 0) return false;
      for (const auto& [eq, index] : it->second)
        if (index % 2 != 0 || placements_[static_cast<std::size_t>(eq)].across == p.across) return false;
    }
    Layout trial = *this;
    trial.add(p);
    return trial.runsAreEquations();
  }

  void add(const Placement& p) {
    const int eq = static_cast<int>(placements_.size());
    placements_.push_back(p);
    for (int k = 0; k < 5; ++k) {
      const auto c = p.cell(k);
      owners_[{c[0], c[1]}].push_back({eq, k});
    }
  }

  const std::vector<Placement>& placements() const { return placements_; }
  const std::map<Key, std::vector<std::pair<int, int>>>& owners() const { return owners_; }

 private:
  // Every run of touching cells must be exactly one placed equation.
  bool runsAreEquations() const {
    const auto occupied = [this](int column, int row) { return owners_.count({column, row}) > 0; };
    for (const BoardRun& run : findRuns(columns_, rows_, occupied)) {
      if (run.cells.size() != 5) return false;
      // Plain names, not a structured binding: clang 14 cannot capture those in a lambda.
      const int column = run.cells.front()[0];
      const int row = run.cells.front()[1];
      const bool placed = std::any_of(placements_.begin(), placements_.end(), [&](const Placement& p) {
        return p.across == run.across && p.column == column && p.row == row;
      });
      if (!placed) return false;
    }
    return true;
  }

  int columns_;
  int rows_;
  std::vector<Placement> placements_;
  std::map<Key, std::vector<std::pair<int, int>>> owners_;  // cell -> (equation, index)
};

struct Difficulty {
  int equations;
  int maxNumber;
  std::string operators;
  int resultFirstPercent;  // how often "c = a op b" is written
  bool signSlots;          // whether signs may be movable tiles
};

Difficulty difficultyFor(const rules::LevelRow& row, int packLevels, const GenerateOptions& o) {
  const double f = packLevels > 1 ? static_cast<double>(row.level - 1) / (packLevels - 1) : 1.0;
  Difficulty d{};
  d.equations = o.equations > 0 ? o.equations : std::max(1, (2 * row.tiles + 4) / 5);
  d.maxNumber = o.maxNumber > 0 ? o.maxNumber : (f < 0.25 ? 9 : f < 0.6 ? 12 : 20);
  d.operators = !o.operators.empty() ? o.operators : (f < 0.1 ? "+" : f < 0.45 ? "+-" : "+-*");
  d.resultFirstPercent = f < 0.3 ? 0 : 30;
  d.signSlots = f >= 0.15;
  return d;
}

std::optional<Layout> makeLayout(Random& random, int equations, int columns, int rows) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    Layout layout(columns, rows);
    for (int tries = 0; tries < 400 && static_cast<int>(layout.placements().size()) < equations; ++tries) {
      Placement p;
      const auto& placed = layout.placements();
      if (!placed.empty() && random.chance(85)) {
        // Cross an equation already placed, number cell on number cell.
        const Placement& other =
            placed[static_cast<std::size_t>(random.below(static_cast<int>(placed.size())))];
        const auto shared = other.cell(2 * random.below(3));
        const int at = 2 * random.below(3);
        p.across = !other.across;
        p.column = shared[0] - (p.across ? at : 0);
        p.row = shared[1] - (p.across ? 0 : at);
      } else {
        p.across = rows < 5 || random.chance(60);
        p.column = random.below(columns - (p.across ? 4 : 0));
        p.row = random.below(rows - (p.across ? 0 : 4));
      }
      if (layout.fits(p)) layout.add(p);
    }
    if (static_cast<int>(layout.placements().size()) == equations) return layout;
  }
  return std::nullopt;
}

// Values for every cell, equation by equation, each fitting the crossings already drawn.
std::optional<std::map<Key, std::string>> drawValues(Random& random, const Layout& layout,
                                                     const Difficulty& d, int minResult) {
  std::map<Key, std::string> faces;
  const int maxResult = std::max(d.maxNumber, d.operators.find('*') != std::string::npos ? 30 : d.maxNumber);
  for (const Placement& p : layout.placements()) {
    std::vector<std::array<std::string, 5>> candidates;
    for (char op : d.operators)
      for (int a = 1; a <= d.maxNumber; ++a)
        for (int b = 1; b <= d.maxNumber; ++b) {
          const int c = op == '+' ? a + b : op == '-' ? a - b : a * b;
          if (c < std::max(minResult, 1) || c > maxResult) continue;
          if (op == '*' && (a == 1 || b == 1)) continue;  // "x * 1" makes puzzles loose
          const std::string sa = std::to_string(a), sb = std::to_string(b), sc = std::to_string(c), so(1, op);
          const bool resultFirst = random.below(100) < d.resultFirstPercent;
          std::array<std::string, 5> eq = resultFirst ? std::array<std::string, 5>{sc, "=", sa, so, sb}
                                                      : std::array<std::string, 5>{sa, so, sb, "=", sc};
          bool fitsKnown = true;
          for (int k = 0; k < 5 && fitsKnown; ++k) {
            const auto cell = p.cell(k);
            const auto it = faces.find({cell[0], cell[1]});
            fitsKnown = it == faces.end() || it->second == eq[static_cast<std::size_t>(k)];
          }
          if (fitsKnown) candidates.push_back(eq);
        }
    if (candidates.empty()) return std::nullopt;
    const auto& eq = candidates[static_cast<std::size_t>(random.below(static_cast<int>(candidates.size())))];
    for (int k = 0; k < 5; ++k) {
      const auto cell = p.cell(k);
      faces[{cell[0], cell[1]}] = eq[static_cast<std::size_t>(k)];
    }
  }
  return faces;
}

// Cells for the movable tiles: each slot group on cells of one face, every other tile on a face
// of its own (slot rules never read faces; equation rules do, so there faces may repeat).
// Index i of the result is the cell of slot i.
std::optional<std::vector<Key>> chooseSlots(Random& random, const rules::LevelRow& row, const Layout& layout,
                                            const std::map<Key, std::string>& faces, const Difficulty& d) {
  std::vector<Key> cells;
  for (const auto& [key, face] : faces)
    if (d.signSlots || isNumberFace(face)) cells.push_back(key);
  random.shuffle(cells);
  std::vector<Key> slots(static_cast<std::size_t>(row.tiles), Key{-1, -1});
  std::set<Key> taken;
  std::set<std::string> usedFaces;
  std::vector<std::vector<int>> groups = row.groups;
  random.shuffle(groups);
  for (const auto& group : groups) {
    std::map<std::string, std::vector<Key>> byFace;
    for (const Key& k : cells)
      if (!taken.count(k) && !usedFaces.count(faces.at(k))) byFace[faces.at(k)].push_back(k);
    std::vector<std::string> options;
    for (const auto& [face, keys] : byFace)
      if (keys.size() >= group.size()) options.push_back(face);
    if (options.empty()) return std::nullopt;
    const std::string& face =
        options[static_cast<std::size_t>(random.below(static_cast<int>(options.size())))];
    std::vector<Key> keys = byFace[face];
    random.shuffle(keys);
    for (std::size_t m = 0; m < group.size(); ++m) {
      slots[static_cast<std::size_t>(group[m])] = keys[m];
      taken.insert(keys[m]);
    }
    usedFaces.insert(face);
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].first >= 0) continue;
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const Key& k) {
      return !taken.count(k) && !usedFaces.count(faces.at(k));
    });
    if (it == cells.end()) return std::nullopt;
    slots[i] = *it;
    taken.insert(*it);
    if (row.isSlotRule()) usedFaces.insert(faces.at(*it));
  }
  // Every equation holds at least one movable tile, or it is only decoration.
  for (const Placement& p : layout.placements()) {
    bool hasSlot = false;
    for (int k = 0; k < 5; ++k) {
      const auto c = p.cell(k);
      hasSlot = hasSlot || taken.count({c[0], c[1]});
    }
    if (!hasSlot) return std::nullopt;
  }
  return slots;
}

// The tray lies in the bottom rows, as few as hold it, each centred and filled evenly (the lower
// rows take one more where the tiles do not share out), so it reads as one shelf; the equations
// get the rows above it.
struct TrayPlan {
  packs::Grid grid;
  std::vector<Vec3> cells;
  int rows = 0;  // the rows left to the equations
};

TrayPlan planTray(const packs::Grid& grid, int tiles) {
  TrayPlan plan;
  plan.grid = grid;
  const int trayRows = (tiles + grid.columns - 1) / grid.columns;
  plan.rows = grid.rows - trayRows;
  for (int r = 0; r < trayRows; ++r) {
    const int inRow = tiles / trayRows + (r >= trayRows - tiles % trayRows ? 1 : 0);
    for (int c = 0; c < inRow; ++c)
      plan.cells.push_back(gridToWorld((grid.columns - inRow) / 2 + c, plan.rows + r, grid));
  }
  return plan;
}

Board assemble(const rules::LevelRow& row, const Layout& layout, const std::map<Key, std::string>& faces,
               const std::vector<Key>& slots, const TrayPlan& tray, bool listEquations) {
  Board board;
  board.level = row.level;
  board.setName = row.objectSet;
  board.grid = tray.grid;
  // Centre the equations in the part of the grid the tray leaves free.
  int minC = tray.grid.columns, maxC = 0, minR = tray.grid.rows, maxR = 0;
  for (const auto& [key, face] : faces) {
    minC = std::min(minC, key.first);
    maxC = std::max(maxC, key.first);
    minR = std::min(minR, key.second);
    maxR = std::max(maxR, key.second);
  }
  const int dc = (tray.grid.columns - (maxC - minC + 1)) / 2 - minC;
  const int dr = (tray.rows - (maxR - minR + 1)) / 2 - minR;
  auto at = [&](int c, int r) { return gridToWorld(c + dc, r + dr, tray.grid); };
  const std::set<Key> slotCells(slots.begin(), slots.end());
  // Reading order: row, then column.
  std::vector<Key> order;
  for (const auto& [key, face] : faces) order.push_back(key);
  std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  for (const Key& k : order)
    if (!slotCells.count(k)) board.fixed.push_back({faces.at(k), at(k.first, k.second)});
  for (const Key& k : slots) board.slots.push_back({faces.at(k), at(k.first, k.second)});
  board.trays = tray.cells;
  if (listEquations)
    for (const Placement& p : layout.placements()) {
      std::array<Vec3, 5> run{};
      for (int k = 0; k < 5; ++k) run[static_cast<std::size_t>(k)] = at(p.cell(k)[0], p.cell(k)[1]);
      board.equations.push_back(run);
    }
  return board;
}

bool onlyTrayOrderFails(const std::vector<std::string>& errors) {
  return std::all_of(errors.begin(), errors.end(), [](const std::string& e) {
    return e.find("on the tray") != std::string::npos || e.find("the tray holds") != std::string::npos;
  });
}

}  // namespace

GeneratedBoard generateBoard(const rules::LevelRow& levelRow, int packLevels, std::uint64_t seed,
                             const GenerateOptions& requested) {
  // An equation row names no tile count and always lists its K equations.
  rules::LevelRow row = levelRow;
  GenerateOptions options = requested;
  if (options.tiles > 0) row.tiles = options.tiles;
  if (!row.isSlotRule()) {
    if (options.equations == 0) options.equations = row.equations;
    options.listEquations = true;
  }
  GeneratedBoard out;
  const packs::Grid& grid = options.grid;
  // A second tray row only while five rows stay above it, so that equations can still run down.
  const int most = grid.columns * std::max(1, grid.rows - 5);
  if (row.tiles < 1 || row.tiles > most) {
    out.failure = "the generator lays out 1 to " + std::to_string(most) + " movable tiles on this grid";
    return out;
  }
  const Difficulty d = difficultyFor(row, packLevels, options);
  const TrayPlan tray = planTray(grid, row.tiles);
  // The level is mixed in so that one seed gives each level a layout of its own.
  Random random(seed ^ (static_cast<std::uint64_t>(row.level) * 0xd1b54a32d192ed03ull));
  std::string lastProblem = "no layout of " + std::to_string(d.equations) + " equations fits the grid";
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    const auto layout = makeLayout(random, d.equations, grid.columns, tray.rows);
    if (!layout) continue;
    const auto faces = drawValues(random, *layout, d, row.minResult());
    if (!faces) {
      lastProblem = "no values fit the crossings";
      continue;
    }
    if (static_cast<int>(faces->size()) <= row.tiles) {
      lastProblem = "too few cells for the tiles";
      continue;
    }
    const auto slots = chooseSlots(random, row, *layout, *faces, d);
    if (!slots) {
      lastProblem = "the faces do not fit the slot groups";
      continue;
    }
    Board board = assemble(row, *layout, *faces, *slots, tray, options.listEquations);
    std::vector<int> start(static_cast<std::size_t>(row.tiles));
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<int>(i);
    for (int shuffle = 0; shuffle < 30; ++shuffle) {
      random.shuffle(start);
      board.startTray = start;
      std::optional<std::uint64_t> solutions;
      const auto errors = checkBoard(board, row, kSearchLimit, Proof::Full, &solutions);
      // An equation rule accepts every true arrangement: keep the boards that have only one.
      if (errors.empty() && solutions.value_or(1) == 1) {
        out.board = std::move(board);
        return out;
      }
      if (errors.empty()) {
        lastProblem = "the board has " + std::to_string(*solutions) + " solutions";
        break;
      }
      lastProblem = errors.front();
      if (!onlyTrayOrderFails(errors)) break;
    }
  }
  out.failure =
      "no board found in " + std::to_string(options.attempts) + " attempts; last problem: " + lastProblem;
  return out;
}

}  // namespace tess::boards

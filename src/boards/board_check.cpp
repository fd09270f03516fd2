/*
 * Checks puzzle boards against the rows of their level table and gathers readable messages rather
 * than throwing. A pack file enters at loadCheckedPack, which sends each board with a matching row
 * through timedCheck and checkBoard to a Checker made for that board alone. The Checker goes from
 * counts and indices to faces, geometry and equations, and only then to the search, because later
 * stages index and assume what earlier ones established. FairnessSearch then rearranges the
 * movable faces over the slots, either to find a solution other than the home one or to count
 * solutions. Its equations come from findRuns, which reads lines of touching cells off the grid.
 */
#include "boards/board_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "boards/board_file.h"
#include "boards/geometry.h"
#include "platform/builtins.h"
#include "rules/core/face.h"

namespace tess::boards {

namespace {

// Colliders that merely touch are fine; round-off must not count as an overlap.
constexpr float kOverlapTolerance = 1e-4f;
// The one screen size reachability is judged at. Another aspect ratio or height would move the
// projected points, so a board's verdict depends on these two numbers.
constexpr int kCheckWidth = 1280;
constexpr int kCheckHeight = 720;
// Applies to colliders() and targetSpacing() separately, since each keeps its own counter. Pairs
// beyond the eighth still fail the board through the first eight messages but are not listed.
constexpr std::size_t kMaxPairMessages = 8;

std::string prefix(const Board& board) {
  std::string p;
  // A board without a source file gets no file and line, so its messages begin directly with the
  // level.
  if (!board.sourceFile.empty()) p = board.sourceFile + ":" + std::to_string(board.sourceLine) + ": ";
  return p + "level " + std::to_string(board.level) + ": ";
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// ---- colliders ----

struct Box {
  Vec3 centre;
  // Full extents along the axes, not half extents; overlaps() does the halving.
  Vec3 size;
  std::string what;
  int tile = -1;  // the movable tile this box is, if any
  int tray = -1;  // the tray cell this box is, if any
  int slot = -1;  // the slot this box is, if any
  // Tells apart the two boxes made for each tile: true for the one lying on its slot, false for
  // the one at its tray start.
  bool tileOnSlot = false;
};

// Boxes are axis-aligned, so a gap on a single axis is enough to separate them. Two boxes of size
// 1 with centres exactly 1 apart give a reach of 0.9999, and 1 is not below that, so they count as
// touching only.
bool overlaps(const Box& a, const Box& b) {
  for (int axis = 0; axis < 3; ++axis) {
    const float reach = (a.size[axis] + b.size[axis]) * 0.5f - kOverlapTolerance;
    if (std::fabs(a.centre[axis] - b.centre[axis]) >= reach) return false;
  }
  return true;
}

// A tile and what it rests on are meant to touch; so are a tile's two places.
bool pairExcepted(const Box& a, const Box& b, const Board& board) {
  // A tile dropped home is excused only from the slot with its own index, and a tile at its start
  // only from the tray cell startTray names. Indexing startTray here relies on structure() having
  // matched its size to the slots.
  auto restsOn = [&](const Box& tile, const Box& target) {
    if (tile.tile < 0) return false;
    if (tile.tileOnSlot) return target.slot == tile.tile;
    return target.tray >= 0 && board.startTray[static_cast<std::size_t>(tile.tile)] == target.tray;
  };
  // One tile cannot be at its start and at home at the same moment, so these two boxes never need
  // to clear each other.
  if (a.tile >= 0 && a.tile == b.tile) return true;
  return restsOn(a, b) || restsOn(b, a);
}

// ---- runs ----

struct Cell {
  // For a slot this is the face of the tile that belongs there; the search reads the assigned face
  // instead.
  std::string face;
  // Index of the board slot, or -1 for a fixed tile, whose face stays as it is throughout the
  // search.
  int slot = -1;
};

std::string runFaces(const std::array<std::string, 5>& faces) {
  std::string s;
  for (const auto& f : faces) s += (s.empty() ? "" : " ") + f;
  return quoted(s);
}

std::string describeRun(const BoardRun& run) {
  // Cells are {column, row} pairs. The run must not be empty, which holds for those from findRuns,
  // as it drops anything shorter than two cells.
  const auto& first = run.cells.front();
  const auto& last = run.cells.back();
  if (run.across)
    return "row " + std::to_string(first[1]) + ", columns " + std::to_string(first[0]) + " to " +
           std::to_string(last[0]);
  return "column " + std::to_string(first[0]) + ", rows " + std::to_string(first[1]) + " to " +
         std::to_string(last[1]);
}

// ---- fairness ----

// Assigns the tray's faces to the slots in an order that completes equations early, so each
// equation prunes the search as soon as its last slot is filled. The search is exhaustive over
// distinct arrangements: it places a face, not a tile, so tiles with equal faces (a slot group)
// are one value with a count and swapping them is never tried twice. A slot takes only faces of
// the kind its cells need (a sign on cells 1 and 3 of an equation, a number elsewhere): any other
// face would leave its equation malformed, so skipping it early changes no outcome.
class FairnessSearch {
 public:
  // Prepares everything the recursion needs: the distinct faces with their counts, the kind of
  // face each slot takes, the order of filling, and which equations to test after each step. The
  // board and runs are kept by reference and must outlive this object.
  FairnessSearch(const Board& board, const std::vector<std::array<Cell, 5>>& runs, int minResult,
                 std::uint64_t limit)
      : board_(board), runs_(runs), minResult_(minResult), limit_(limit) {
    const std::size_t count = board.slots.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Faces are merged by their text: slots showing 3, 3 and 5 give faces_ {3, 5} and counts_
      // {2, 1}. That is what keeps equal tiles from being tried in both orders.
      const auto it = std::find(faces_.begin(), faces_.end(), board.slots[i].face);
      if (it == faces_.end()) {
        faces_.push_back(board.slots[i].face);
        counts_.push_back(1);
      } else {
        ++counts_[static_cast<std::size_t>(it - faces_.begin())];
      }
    }
    // -1 marks a slot that holds no face at the moment.
    assigned_.assign(count, -1);
    needsSign_.assign(count, std::nullopt);
    // A slot where two runs cross is written twice. Both writes agree, because runs() only hands
    // over equations that are well formed with the home faces, and one face cannot be both a
    // number and a sign.
    for (const auto& run : runs)
      for (std::size_t k = 0; k < run.size(); ++k)
        if (run[k].slot >= 0) needsSign_[static_cast<std::size_t>(run[k].slot)] = k % 2 == 1;
    std::vector<bool> placed(count, false);
    std::vector<bool> runDone(runs.size(), false);
    // Greedy ordering: each pass takes the run with the fewest unplaced slots and appends those
    // slots. With runs of 3 and 2 open slots sharing one, the second run goes first, which leaves
    // the first only 2 to fill. A pass that picks a run places at least one slot, so the loop
    // ends.
    while (true) {
      int best = -1;
      int bestOpen = 0;
      for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runDone[r]) continue;
        int open = 0;
        for (const Cell& c : runs[r])
          if (c.slot >= 0 && !placed[static_cast<std::size_t>(c.slot)]) ++open;
        // Also true from the start for a run made of fixed tiles only, and for one whose slots
        // were all placed through crossing runs.
        if (open == 0) {
          runDone[r] = true;
          continue;
        }
        // The strict comparison keeps the earliest run on a tie, so the order and the number of
        // search steps are the same each time for the same board.
        if (best < 0 || open < bestOpen) {
          best = static_cast<int>(r);
          bestOpen = open;
        }
      }
      if (best < 0) break;
      for (const Cell& c : runs[static_cast<std::size_t>(best)])
        if (c.slot >= 0 && !placed[static_cast<std::size_t>(c.slot)]) {
          placed[static_cast<std::size_t>(c.slot)] = true;
          order_.push_back(c.slot);
        }
    }
    // Slots on no run go last, as no equation can prune on them.
    for (std::size_t i = 0; i < count; ++i)
      if (!placed[i]) order_.push_back(static_cast<int>(i));
    // completes_[p] lists the runs whose last open slot is filled at step p. If a run's slots sit
    // at positions 0, 3 and 4, it is tested at step 4 and at no other, when all its faces are
    // known. Runs without slots appear nowhere; runs() has already shown them to hold.
    completes_.assign(order_.size(), {});
    std::vector<int> position(count, 0);
    for (std::size_t p = 0; p < order_.size(); ++p)
      position[static_cast<std::size_t>(order_[p])] = static_cast<int>(p);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      int last = -1;
      for (const Cell& c : runs[r])
        if (c.slot >= 0) last = std::max(last, position[static_cast<std::size_t>(c.slot)]);
      if (last >= 0) completes_[static_cast<std::size_t>(last)].push_back(static_cast<int>(r));
    }
  }

  // Within the recursion, Unique also means that a branch gave no reason to stop, so the caller
  // tries its next face. Second and GaveUp both unwind the whole search at once; when counting,
  // Second means the cap was reached.
  enum class Outcome { Unique, Second, GaveUp };

  // Looks for a solution that differs from the home arrangement. It does not check that the home
  // one is itself a solution, so the equations must already hold. Use one object for one search:
  // steps_ is not reset, and a cap left by count() would turn this into counting.
  Outcome run() { return search(0); }
  // Counts every arrangement that makes all equations true (the home one included), each
  // distinct arrangement of faces once, stopping at `cap`; nothing when the search gave up.
  std::optional<std::uint64_t> count(std::uint64_t cap) {
    // The cap must be above 0, because 0 selects the comparison with the home arrangement. A
    // result equal to the cap means that many or more.
    cap_ = cap;
    solutions_ = 0;
    if (search(0) == Outcome::GaveUp) return std::nullopt;
    return solutions_;
  }
  // Maps slot index to an index for face(). It is filled only when run() returns Second and is
  // empty otherwise.
  const std::vector<int>& assignment() const { return found_; }
  const std::string& face(int f) const { return faces_[static_cast<std::size_t>(f)]; }

 private:
  // Call this only when each slot of the run has a face, because an unassigned -1 would be used as
  // an index. The completes_ table guarantees it.
  bool holds(int r) const {
    std::array<std::string, 5> faces;
    for (std::size_t k = 0; k < 5; ++k) {
      const Cell& c = runs_[static_cast<std::size_t>(r)][k];
      faces[k] = c.slot >= 0 ? faces_[static_cast<std::size_t>(assigned_[static_cast<std::size_t>(c.slot)])]
                             : c.face;
    }
    return equationHolds(faces, minResult_);
  }

  // A slot on no equation takes any face.
  bool fits(std::size_t slot, std::size_t face) const {
    return !needsSign_[slot] || *needsSign_[slot] == rules::isSignFace(faces_[face]);
  }

  // Fills the slot at position p of order_ and recurses for the rest, so the depth is the number
  // of slots plus one. On return, counts_ and assigned_ are as the caller left them.
  Outcome search(std::size_t p) {
    if (p == order_.size()) {
      // With a cap of 2, the first solution makes the count 1 and returns Unique, so backtracking
      // goes on; the next one makes it 2 and returns Second, which ends the search.
      if (cap_ > 0) return ++solutions_ >= cap_ ? Outcome::Second : Outcome::Unique;
      // Compares faces rather than tile indices, so swapping two tiles that look the same is not a
      // second solution. Only the first differing slot is needed to settle it.
      for (std::size_t i = 0; i < assigned_.size(); ++i)
        if (faces_[static_cast<std::size_t>(assigned_[i])] != board_.slots[i].face) {
          found_ = assigned_;
          return Outcome::Second;
        }
      return Outcome::Unique;
    }
    const auto slot = static_cast<std::size_t>(order_[p]);
    for (std::size_t f = 0; f < faces_.size(); ++f) {
      if (counts_[f] == 0 || !fits(slot, f)) continue;
      // Each placement tried costs a step, including those an equation rejects at once. The test
      // comes before any state changes at this level, so giving up leaves nothing to undo here.
      if (++steps_ > limit_) return Outcome::GaveUp;
      --counts_[f];
      assigned_[slot] = static_cast<int>(f);
      bool ok = true;
      // Only equations completed by this very slot are tested; earlier ones were tested on the way
      // down and their faces have not changed since.
      for (int r : completes_[p])
        if (!holds(r)) {
          ok = false;
          break;
        }
      // A false equation cannot be repaired by filling further slots, so the whole branch below is
      // skipped and reported as having nothing to stop for.
      const Outcome outcome = ok ? search(p + 1) : Outcome::Unique;
      // The placement is undone before the outcome is looked at, so state is restored on an early
      // stop as well. found_ is a copy and keeps the solution.
      assigned_[slot] = -1;
      ++counts_[f];
      if (outcome != Outcome::Unique) return outcome;
    }
    return Outcome::Unique;
  }

  const Board& board_;
  const std::vector<std::array<Cell, 5>>& runs_;
  int minResult_;
  std::uint64_t limit_;
  std::uint64_t steps_ = 0;
  std::uint64_t cap_ = 0;  // counting when above 0
  std::uint64_t solutions_ = 0;
  std::vector<std::string> faces_;
  std::vector<int> counts_;
  std::vector<int> assigned_;
  std::vector<std::optional<bool>> needsSign_;  // per slot: the kind of face its cells need
  // Slot indices in the order they are filled; p in search() is a position in this list, not a
  // slot index.
  std::vector<int> order_;
  std::vector<std::vector<int>> completes_;
  std::vector<int> found_;
};

// Runs the checks for one board against one row. Most checks append to errors_ and carry on, so
// one pass reports many problems; only those whose failure would make later steps index wrongly or
// mislead return false. It keeps references to the board and row, and errors_ accumulates, so an
// object serves a single run().
class Checker {
 public:
  Checker(const Board& board, const rules::LevelRow& row, std::uint64_t limit, Proof proof)
      : board_(board), row_(row), limit_(limit), proof_(proof), prefix_(prefix(board)) {}

  // Also the count of solutions of an equation board, when the count ran.
  std::pair<std::vector<std::string>, std::optional<std::uint64_t>> run() {
    // Later checks look up tray cells through startTray and read slots by tile index, so nothing
    // else may run on a board with wrong counts or indices.
    if (!structure()) return {errors_, std::nullopt};
    setName();
    if (!facesValid()) return {errors_, std::nullopt};
    // The equation rules read faces, so equal faces outside a group are fine there.
    if (row_.isSlotRule()) faceGroups();
    area();
    colliders();
    targetSpacing();
    reachability();
    // Problems found by the geometry checks above do not stop this; the equations are read
    // regardless, so both kinds are reported together.
    const bool equationsHold = runs();
    // The structure level ends before the search, whose cost can grow steeply with the number of
    // slots, and also leaves out the two tray layout checks.
    if (proof_ == Proof::Structure) return {errors_, std::nullopt};
    // When runs() fails, equations_ stays empty and the search would treat each slot as free, so
    // neither form of it may start.
    if (equationsHold) {
      if (row_.isSlotRule())
        fairness();
      else
        countSolutions();
    }
    trayOrder();
    trayRows();
    // The count is empty for a slot-rule board, for failed equations and for a count that gave up.
    return {errors_, solutions_};
  }

 private:
  void fail(const std::string& reason) { errors_.push_back(prefix_ + reason); }

  std::string slotName(std::size_t i) const {
    return "slot " + std::to_string(i) + " (" + describePosition(board_.slots[i].position, board_.grid) + ")";
  }
  std::string trayName(std::size_t t) const {
    return "tray cell " + std::to_string(t) + " (" + describePosition(board_.trays[t], board_.grid) + ")";
  }
  std::string fixedName(std::size_t i) const {
    return "fixed tile " + std::to_string(i) + " " + quoted(board_.fixed[i].face) + " (" +
           describePosition(board_.fixed[i].position, board_.grid) + ")";
  }

  bool structure() {
    const std::size_t count = board_.slots.size();
    bool ok = true;
    // A slot rule names a fixed number of tiles, so the board must match it exactly; an equation
    // rule takes any number from one up.
    if (row_.isSlotRule() && static_cast<int>(count) != row_.tiles) {
      fail("the board has " + std::to_string(count) + " movable tiles and slots; the level's rule judges " +
           std::to_string(row_.tiles));
      ok = false;
    }
    if (!row_.isSlotRule() && count == 0) {
      fail("the board has no movable tiles; an equation level needs at least one");
      ok = false;
    }
    if (board_.startTray.size() != count) {
      fail("the board has " + std::to_string(count) + " slots but " +
           std::to_string(board_.startTray.size()) + " movable tiles");
      // Returns at once, because the loop below reads startTray for each slot index.
      return false;
    }
    std::set<int> used;
    for (std::size_t i = 0; i < count; ++i) {
      const int t = board_.startTray[i];
      if (t < 0 || static_cast<std::size_t>(t) >= board_.trays.size()) {
        fail("tile " + std::to_string(i) + " starts on tray cell " + std::to_string(t) +
             ", which does not exist");
        ok = false;
      } else if (!used.insert(t).second) {
        fail("tile " + std::to_string(i) + " starts on tray cell " + std::to_string(t) +
             " with another tile");
        ok = false;
      }
    }
    // Too few cells for the tiles means some tile above was already reported as out of range or
    // sharing; this message adds the cause.
    if (board_.trays.size() < count) {
      fail("the tray has " + std::to_string(board_.trays.size()) + " cells for " + std::to_string(count) +
           " tiles");
      ok = false;
    }
    // Collects members across all groups, so {0, 1} and {1, 2} fail on the second 1, as does a
    // tile listed twice in one group.
    std::set<int> members;
    for (const auto& group : row_.groups) {
      if (group.size() < 2) ok = false;
      for (int m : group)
        if (m < 0 || m >= row_.tiles || !members.insert(m).second) ok = false;
    }
    // A bad group only clears ok, and this message appears when nothing else was reported. A board
    // with other structural problems shows those alone.
    if (!ok && errors_.empty())
      fail("the level's slot groups are not disjoint sets of two or more of its tiles");
    return ok;
  }

  // The rule works on the set its row names and on no other.
  void setName() {
    if (board_.setName != row_.objectSet)
      fail("set name " + quoted(board_.setName) + " should be " + quoted(row_.objectSet) +
           ", the object set of the level's rule");
  }

  // Goes through all faces before returning, so every bad one is reported in one pass.
  bool facesValid() {
    bool ok = true;
    for (std::size_t i = 0; i < board_.fixed.size(); ++i)
      if (!isValidFace(board_.fixed[i].face)) {
        fail("fixed tile " + std::to_string(i) + " has the face " + quoted(board_.fixed[i].face) +
             ", which is neither a number nor a sign");
        ok = false;
      }
    for (std::size_t i = 0; i < board_.slots.size(); ++i)
      if (!isValidFace(board_.slots[i].face)) {
        fail("tile " + std::to_string(i) + " has the face " + quoted(board_.slots[i].face) +
             ", which is neither a number nor a sign");
        ok = false;
      }
    return ok;
  }

  // Gives the index of the tile's group, or -1 when it is in none. The first match is enough,
  // since structure() has proved the groups disjoint.
  int groupOf(std::size_t tile) const {
    for (std::size_t g = 0; g < row_.groups.size(); ++g)
      for (int m : row_.groups[g])
        if (static_cast<std::size_t>(m) == tile) return static_cast<int>(g);
    return -1;
  }

  // The rule never reads faces: equal faces outside one group would look interchangeable and
  // be marked wrong, and differing faces inside one would be accepted on each other's slots.
  void faceGroups() {
    const std::size_t count = board_.slots.size();
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j) {
        const bool same = board_.slots[i].face == board_.slots[j].face;
        // The test against 0 matters: two tiles in no group both give -1 and would otherwise count
        // as sharing one.
        const bool grouped = groupOf(i) >= 0 && groupOf(i) == groupOf(j);
        if (grouped && !same)
          fail("tiles " + std::to_string(i) + " and " + std::to_string(j) + " form a slot group but show " +
               quoted(board_.slots[i].face) + " and " + quoted(board_.slots[j].face));
        if (!grouped && same)
          fail("tiles " + std::to_string(i) + " and " + std::to_string(j) + " both show " +
               quoted(board_.slots[i].face) + " but share no slot group");
      }
  }

  // Judges the centre point only, not the extent of the tile. Both messages can be reported for
  // one position.
  void inside(const Vec3& p, const std::string& what) {
    if (p.x < kBoardMinX || p.x > kBoardMaxX || p.z < kBoardMinZ || p.z > kBoardMaxZ)
      fail(what + " lies outside the board area");
    if (std::fabs(p.y - kRestHeight) > kOverlapTolerance) fail(what + " does not lie on the board surface");
  }

  void area() {
    for (std::size_t i = 0; i < board_.fixed.size(); ++i) inside(board_.fixed[i].position, fixedName(i));
    for (std::size_t i = 0; i < board_.slots.size(); ++i) inside(board_.slots[i].position, slotName(i));
    for (std::size_t t = 0; t < board_.trays.size(); ++t) inside(board_.trays[t], trayName(t));
  }

  void colliders() {
    // The collider constants are sizes for a grid scale of 1 and are multiplied by the board's own
    // scale.
    const float scale = board_.grid.scale;
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < board_.fixed.size(); ++i)
      boxes.push_back({board_.fixed[i].position, kFixedTileCollider * scale, fixedName(i)});
    for (std::size_t i = 0; i < board_.slots.size(); ++i) {
      Box b{board_.slots[i].position, kTargetCollider * scale, slotName(i)};
      b.slot = static_cast<int>(i);
      boxes.push_back(b);
    }
    for (std::size_t t = 0; t < board_.trays.size(); ++t) {
      Box b{board_.trays[t], kTargetCollider * scale, trayName(t)};
      b.tray = static_cast<int>(t);
      boxes.push_back(b);
    }
    // A tile at rest, loose on its tray cell or just dropped on its slot (before the slot pass
    // narrows its collider), must touch nothing but what it lies on.
    for (std::size_t i = 0; i < board_.slots.size(); ++i) {
      // Start and home boxes of all tiles go into the same list, so a tile at home is tested
      // against other tiles at home as well as others still at their start. The pairs grow with
      // the square of the list: 18 slots, 18 tray cells and 36 tile boxes make 72 boxes and 2556
      // pairs.
      Box start{board_.tileStart(i), kLooseTileCollider * scale,
                "tile " + std::to_string(i) + " at its start"};
      start.tile = static_cast<int>(i);
      boxes.push_back(start);
      Box home{board_.slots[i].position, kLooseTileCollider * scale,
               "tile " + std::to_string(i) + " dropped on its slot"};
      home.tile = static_cast<int>(i);
      home.tileOnSlot = true;
      boxes.push_back(home);
    }
    std::size_t reported = 0;
    for (std::size_t a = 0; a < boxes.size(); ++a)
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        if (pairExcepted(boxes[a], boxes[b], board_) || !overlaps(boxes[a], boxes[b])) continue;
        // The counter rises in the condition itself, so pairs 1 to 8 are reported and later ones
        // are only counted.
        if (reported++ < kMaxPairMessages) fail(boxes[a].what + " and " + boxes[b].what + " overlap at rest");
      }
  }

  // A falling tile over two targets at once would hop between them forever (the contact rule
  // also acts when a contact ends), so no tile-sized box may reach two targets.
  void targetSpacing() {
    std::vector<std::pair<Vec3, std::string>> targets;
    for (std::size_t i = 0; i < board_.slots.size(); ++i)
      targets.emplace_back(board_.slots[i].position, slotName(i));
    for (std::size_t t = 0; t < board_.trays.size(); ++t) targets.emplace_back(board_.trays[t], trayName(t));
    // Two targets whose centres are d apart leave a gap of d minus one target width, and a tile
    // wider than that gap touches both. With a tile 1 wide and targets 0.5 wide, 1.4 apart leaves
    // 0.9, which the tile bridges, while 1.5 leaves exactly 1. The tile's x size is used for both
    // axes.
    const float needed = (kLooseTileCollider.x + kTargetSize) * board_.grid.scale - kOverlapTolerance;
    std::size_t reported = 0;
    for (std::size_t a = 0; a < targets.size(); ++a)
      for (std::size_t b = a + 1; b < targets.size(); ++b) {
        const Vec3 d = targets[a].first - targets[b].first;
        // Enough distance along either x or z keeps a tile from reaching both targets, so the
        // larger difference decides. Height plays no part.
        if (std::max(std::fabs(d.x), std::fabs(d.z)) >= needed) continue;
        if (reported++ < kMaxPairMessages)
          fail(targets[a].second + " and " + targets[b].second + " are closer than a tile and a target wide");
      }
  }

  // The tile rides 15 % of the screen height above the pointer; it is carried in the plane of
  // its press depth (rest height along the tray row) and lifted to the hover height each frame.
  void reachable(const Vec3& target, const std::string& what) {
    // 720 * 15 / 100 gives 108 pixels, in whole-number arithmetic.
    const int lift = kCheckHeight * 15 / 100;
    // The target must be reachable at both heights, because the tile is projected to a different
    // screen point at each.
    for (float height : {kHoverHeight, kRestHeight}) {
      const Vec3 s =
          gameplayWorldToScreen({target.x, height, target.z}, kCheckWidth, kCheckHeight, board_.grid);
      // The depth test is needed because a point behind the camera can still project to
      // coordinates within the screen.
      const bool onScreen = s.z > 0.0f && s.x >= 0.0f && s.x <= static_cast<float>(kCheckWidth) &&
                            s.y >= 0.0f && s.y <= static_cast<float>(kCheckHeight);
      if (!onScreen) {
        fail(what + " cannot be reached by a drag: a tile over it is off a " + std::to_string(kCheckWidth) +
             "x" + std::to_string(kCheckHeight) + " screen");
        // One message per target is enough; the other height would mostly repeat it.
        return;
      }
      // Screen y counts upwards from the bottom edge, and the pointer is 108 pixels under the
      // tile. A tile at y = 100 would put the pointer at -8, which no drag can reach.
      if (s.y - static_cast<float>(lift) < 0.0f) {
        fail(what + " cannot be reached by a drag: the pointer carrying a tile there would be below a " +
             std::to_string(kCheckWidth) + "x" + std::to_string(kCheckHeight) + " screen");
        return;
      }
    }
  }

  void reachability() {
    for (std::size_t i = 0; i < board_.slots.size(); ++i) reachable(board_.slots[i].position, slotName(i));
    for (std::size_t t = 0; t < board_.trays.size(); ++t) reachable(board_.trays[t], trayName(t));
  }

  // Finds the runs, proves them well-formed and true with every tile home. False when the
  // fairness search cannot start.
  bool runs() {
    std::map<std::pair<int, int>, Cell> cells;  // (column, row)
    bool ok = true;
    auto occupy = [&](const Vec3& at, Cell cell, const std::string& what) {
      const auto g = gridCellAt(at, board_.grid);
      if (!g) {
        fail(what + " lies between grid cells, so no equation can read it");
        ok = false;
        return;
      }
      // emplace keeps the first occupant and reports the later one, so two pieces on one cell are
      // named by the second.
      if (!cells.emplace(std::make_pair(g->column, g->row), std::move(cell)).second) {
        fail(what + " shares its cell with another tile or slot");
        ok = false;
      }
    };
    for (std::size_t i = 0; i < board_.fixed.size(); ++i)
      occupy(board_.fixed[i].position, {board_.fixed[i].face, -1}, fixedName(i));
    for (std::size_t i = 0; i < board_.slots.size(); ++i)
      occupy(board_.slots[i].position, {board_.slots[i].face, static_cast<int>(i)}, slotName(i));
    // With a piece missing from the map, the runs found would be broken ones and their messages
    // misleading.
    if (!ok) return false;

    // A cell where two equations cross appears in two runs, one across and one down. Cells that
    // touch without belonging together also form a run here, which the next loop rejects.
    const std::vector<BoardRun> found =
        findRuns(board_.grid.columns, board_.grid.rows, [&cells](int column, int row) {
          return cells.count({column, row}) > 0;
        });
    for (const BoardRun& run : found)
      if (run.cells.size() != 5) {
        fail("the tiles and slots at " + describeRun(run) + " touch in a run of " +
             std::to_string(run.cells.size()) + "; touching tiles must form a five-cell equation");
        ok = false;
      }
    // The code below indexes cells 0 to 4 of each run, so other lengths must not get past this
    // point.
    if (!ok) return false;

    std::vector<std::array<Cell, 5>> equations;
    for (const BoardRun& run : found) {
      std::array<Cell, 5> eq;
      std::array<std::string, 5> faces;
      for (std::size_t k = 0; k < 5; ++k) {
        // The lookup cannot fail, as findRuns returns only cells that this map holds.
        eq[k] = cells.at({run.cells[k][0], run.cells[k][1]});
        faces[k] = eq[k].face;
      }
      if (!equationWellFormed(faces)) {
        fail("the run at " + describeRun(run) + " reads " + runFaces(faces) +
             ", not number, sign, number, sign, number with one \"=\"");
        ok = false;
      } else if (!equationHolds(faces, row_.minResult())) {
        // Testing again with a minimum of 0 separates an equation that is true but has too small a
        // result from one that is false.
        fail("the equation at " + describeRun(run) + " reads " + runFaces(faces) +
             " with every tile home, which " +
             (equationHolds(faces, 0) ? "has a result below " + std::to_string(row_.minResult())
                                      : std::string("is false")));
        ok = false;
      }
      equations.push_back(eq);
    }
    if (!row_.isSlotRule() && static_cast<int>(board_.equations.size()) != row_.equations) {
      fail("the board lists " + std::to_string(board_.equations.size()) +
           " equations; the level's rule reads " + std::to_string(row_.equations));
      ok = false;
    }
    // The call stands to the left of && so that its messages are reported even when ok is already
    // false. A slot-rule board may leave the list empty, but one that gives a list has it checked
    // too.
    if (!board_.equations.empty()) ok = listedEquations(found) && ok;
    // Its messages do not clear ok, so solutions are still counted for a board with a slot off the
    // listed equations.
    if (!row_.isSlotRule()) slotsOnEquations();
    if (!ok) return false;
    // Stored only on full success, so the search sees either every equation, each true at home, or
    // none.
    equations_ = std::move(equations);
    return true;
  }

  // Equation levels list their runs for the rule: the list must be exactly the board's runs.
  bool listedEquations(const std::vector<BoardRun>& found) {
    bool ok = true;
    std::vector<bool> listed(found.size(), false);
    for (std::size_t e = 0; e < board_.equations.size(); ++e) {
      std::optional<std::size_t> match;
      for (std::size_t r = 0; r < found.size(); ++r) {
        bool same = true;
        // Compares cell by cell in order. Runs go by rising column or row, so an equation listed
        // from its far end does not match, nor does one with a position off the grid cells.
        for (std::size_t k = 0; k < 5; ++k) {
          const auto g = gridCellAt(board_.equations[e][k], board_.grid);
          same = same && g && g->column == found[r].cells[k][0] && g->row == found[r].cells[k][1];
        }
        if (same) match = r;
      }
      if (!match) {
        fail("listed equation " + std::to_string(e) + " (" +
             describePosition(board_.equations[e][0], board_.grid) + ") is not a five-cell run of the board");
        ok = false;
      } else if (listed[*match]) {
        fail("listed equation " + std::to_string(e) + " is listed twice");
        ok = false;
      } else {
        listed[*match] = true;
      }
    }
    // The loop above finds entries that are no run; this one finds the opposite, runs that no
    // entry names.
    for (std::size_t r = 0; r < found.size(); ++r)
      if (!listed[r]) {
        fail("the equation at " + describeRun(found[r]) + " is not listed, so the rule would not judge it");
        ok = false;
      }
    return ok;
  }

  // An equation rule reads the faces, so every arrangement that makes the equations true
  // completes its level: fair by construction. How many there are says how hard the puzzle is to
  // pin down; the designer aims for one.
  void countSolutions() {
    FairnessSearch search(board_, equations_, row_.minResult(), limit_);
    solutions_ = search.count(kSolutionCap);
    // Giving up counts as a failure of the board, because the number of solutions is then unknown.
    if (!solutions_) fail("the count of solutions gave up after " + std::to_string(limit_) + " steps");
  }

  // Every slot must be a cell of an equation the rule reads: a tile on any other slot would be
  // judged by nothing but the count of placed tiles.
  void slotsOnEquations() {
    for (std::size_t i = 0; i < board_.slots.size(); ++i) {
      bool read = false;
      for (const auto& eq : board_.equations)
        for (const Vec3& cell : eq) read = read || positionsEqual(cell, board_.slots[i].position);
      if (!read)
        fail(slotName(i) + " is a cell of no listed equation, so the rule would never read its tile");
    }
  }

  void fairness() {
    FairnessSearch search(board_, equations_, row_.minResult(), limit_);
    switch (search.run()) {
      case FairnessSearch::Outcome::Unique:
        return;
      case FairnessSearch::Outcome::GaveUp:
        // An unfinished search proves nothing either way, so it is reported as an error rather
        // than taken as fair.
        fail("the search for a second solution gave up after " + std::to_string(limit_) + " steps");
        return;
      case FairnessSearch::Outcome::Second:
        break;
    }
    // Names only the slots whose face differs from home, with the face each would take, which is
    // enough to rebuild the other solution.
    std::string moved;
    const auto& assignment = search.assignment();
    for (std::size_t i = 0; i < assignment.size(); ++i)
      if (search.face(assignment[i]) != board_.slots[i].face)
        moved += (moved.empty() ? "" : ", ") + std::string("slot ") + std::to_string(i) + " " +
                 quoted(search.face(assignment[i]));
    fail("the puzzle has a second solution that the rule would not accept: " + moved);
  }

  // The tray read left to right, top to bottom, must not spell out the answer.
  void trayOrder() {
    const std::size_t count = board_.slots.size();
    if (count < 2) return;
    // Sorts by row first, then by column. Positions up to 0.25 of a cell apart in y count as one
    // row, so tiles at 4.0 and 4.1 are ordered by x alone.
    auto before = [this](const Vec3& a, const Vec3& b) {
      const Vec2 ga = worldToGrid(a, board_.grid);
      const Vec2 gb = worldToGrid(b, board_.grid);
      if (std::fabs(ga.y - gb.y) > 0.25f) return ga.y < gb.y;
      return ga.x < gb.x;
    };
    std::vector<int> tiles(count);
    for (std::size_t i = 0; i < count; ++i) tiles[i] = static_cast<int>(i);
    // Tile indices in the order they are read off the tray.
    std::vector<int> trayOrder = tiles;
    std::stable_sort(trayOrder.begin(), trayOrder.end(), [&](int a, int b) {
      return before(board_.tileStart(static_cast<std::size_t>(a)),
                    board_.tileStart(static_cast<std::size_t>(b)));
    });
    // Slot indices in reading order on the board. Tile i belongs on slot i, so this list can be
    // compared directly with trayOrder.
    std::vector<int> slotOrder = tiles;
    std::stable_sort(slotOrder.begin(), slotOrder.end(), [&](int a, int b) {
      return before(board_.slots[static_cast<std::size_t>(a)].position,
                    board_.slots[static_cast<std::size_t>(b)].position);
    });
    // Slot indices need not follow reading order, so the two orders are tested separately.
    if (trayOrder == tiles) {
      fail("the tray holds the tiles in the order of their slot indices");
      return;
    }
    if (trayOrder == slotOrder) {
      fail("the tray holds the tiles in the reading order of their slots");
      return;
    }
    // The scan for three in a row adds nothing for three tiles, as such a triple would be the
    // complete order already tested above, and two tiles cannot form one.
    if (count < 4) return;
    // The inverse of slotOrder: {2, 0, 1} gives rank 0 to tile 2, rank 1 to tile 0 and rank 2 to
    // tile 1.
    std::vector<int> rank(count);
    for (std::size_t k = 0; k < count; ++k)
      rank[static_cast<std::size_t>(slotOrder[k])] = static_cast<int>(k);
    for (std::size_t k = 0; k + 2 < count; ++k) {
      const int a = trayOrder[k], b = trayOrder[k + 1], c = trayOrder[k + 2];
      const auto ra = rank[static_cast<std::size_t>(a)], rb = rank[static_cast<std::size_t>(b)],
                 rc = rank[static_cast<std::size_t>(c)];
      // Looks for three neighbours that follow each other by index or by reading rank. A tray
      // order of {3, 0, 1, 2} passes the whole-order tests but is caught at k = 1. A triple may
      // run over the end of a tray row, since trayOrder joins the rows.
      if ((b == a + 1 && c == b + 1) || (rb == ra + 1 && rc == rb + 1)) {
        fail("tiles " + std::to_string(a) + ", " + std::to_string(b) + " and " + std::to_string(c) +
             " lie side by side on the tray in the order of their slots");
        return;
      }
    }
  }

  // The tray reads as one shelf only when its rows are alike: a row of a few cells beside a full
  // one looks like tiles left over, wherever it stands.
  void trayRows() {
    std::map<long, int> cells;  // grid row -> tray cells in it
    // Counts the tray's cells whether or not a tile starts on them, and rounds so that small
    // offsets stay in one row.
    for (const Vec3& t : board_.trays) ++cells[std::lround(worldToGrid(t, board_.grid).y)];
    if (cells.empty()) return;
    const auto fullest = std::max_element(cells.begin(), cells.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    // Doubling the count avoids rounding half of an odd number: beside a full row of 9, a row of 4
    // gives 8 and fails, while 5 gives 10 and passes.
    for (const auto& [row, count] : cells)
      if (2 * count < fullest->second)
        fail("tray row " + std::to_string(row) + " holds " + std::to_string(count) +
             (count == 1 ? " cell" : " cells") + " and row " + std::to_string(fullest->first) + " holds " +
             std::to_string(fullest->second) +
             ": no tray row may hold fewer than half the cells of its fullest");
  }

  const Board& board_;
  const rules::LevelRow& row_;
  std::uint64_t limit_;
  Proof proof_;
  std::string prefix_;
  std::vector<std::string> errors_;
  std::vector<std::array<Cell, 5>> equations_;
  std::optional<std::uint64_t> solutions_;
};

}  // namespace

// Scans each row, then each column, and returns the longest stretches of two or more occupied
// cells. The callback is asked only about cells within the grid, and cells in a run are ordered by
// rising column or row.
std::vector<BoardRun> findRuns(int columns, int rows,
                               const std::function<bool(int column, int row)>& occupied) {
  std::vector<BoardRun> found;
  for (int pass = 0; pass < 2; ++pass) {
    const bool across = pass == 0;
    const int lines = across ? rows : columns;
    const int length = across ? columns : rows;
    for (int line = 0; line < lines; ++line) {
      BoardRun current;
      current.across = across;
      // Goes one step past the last cell so that a run touching the edge is closed as well. In a
      // line of 9, cells 4 to 8 are stored at k = 9.
      for (int k = 0; k <= length; ++k) {
        const int column = across ? k : line;
        const int row = across ? line : k;
        if (k < length && occupied(column, row)) {
          current.cells.push_back({column, row});
          continue;
        }
        // A lone cell is not a run: each cell of an equation going down may stand alone in its
        // row.
        if (current.cells.size() >= 2) found.push_back(current);
        current.cells.clear();
      }
    }
  }
  return found;
}

// Returns pixels in x and y, with y rising from the bottom edge, and in z the distance in front of
// the camera, which is negative behind it.
Vec3 gameplayWorldToScreen(const Vec3& world, int screenWidth, int screenHeight, const packs::Grid& grid) {
  const Camera lens;  // the clip planes of a default camera, as the gameplay scene uses
  // Raising the size to at least 1 keeps the aspect ratio from dividing by zero.
  const float width = static_cast<float>(std::max(screenWidth, 1));
  const float height = static_cast<float>(std::max(screenHeight, 1));
  const CameraPose pose = gameplayCamera(grid);
  const glm::mat4 cameraToWorld =
      glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(glm::normalize(pose.rotation()));
  // The pose places the camera in the world, so its inverse brings a world point into camera
  // space, where forward is negative z.
  const glm::vec4 view = glm::inverse(cameraToWorld) * glm::vec4(world, 1.0f);
  const glm::vec4 clip =
      glm::perspective(glm::radians(kCameraFovY), width / height, lens.nearClip, lens.farClip) * view;
  // A point in the camera's own plane has no projection. The -1 coordinates lie off any screen, so
  // reachable() rejects it without a division by nearly zero.
  if (std::fabs(clip.w) < 1e-12f) return {-1.0f, -1.0f, -view.z};
  const Vec2 ndc = Vec2(clip) / clip.w;
  // Maps the range -1 to 1 onto the screen: on a width of 1280, 0 becomes 640 and -1 becomes 0.
  return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, -view.z};
}

std::vector<std::string> checkBoard(const Board& board, const rules::LevelRow& row, std::uint64_t searchLimit,
                                    Proof proof, std::optional<std::uint64_t>* solutions) {
  auto [errors, count] = Checker(board, row, searchLimit, proof).run();
  // Overwritten even when no count ran, so a value left from an earlier board does not survive.
  if (solutions) *solutions = count;
  return errors;
}

namespace {

std::vector<std::string> timedCheck(const Board& board, const rules::LevelRow& row,
                                    std::vector<BoardProof>* proofs, Proof proof) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::uint64_t> solutions;
  std::vector<std::string> errors = checkBoard(board, row, kSearchLimit, proof, &solutions);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Recorded for failing boards too, so the list covers each board that was checked, not only
  // those that passed.
  if (proofs) proofs->push_back({board.level, took.count(), solutions});
  return errors;
}

}  // namespace

const BoardProof* CheckedPack::slowest() const {
  const auto it =
      std::max_element(proofs.begin(), proofs.end(),
                       [](const BoardProof& a, const BoardProof& b) { return a.seconds < b.seconds; });
  // Null when nothing was timed. The pointer leads into proofs, so it is valid only while that
  // vector is unchanged.
  return it == proofs.end() ? nullptr : &*it;
}

std::vector<std::string> checkPack(const std::vector<Board>& boards, const std::vector<rules::LevelRow>& rows,
                                   const std::string& sourceName, bool everyRow,
                                   std::vector<BoardProof>* proofs, Proof proof) {
  std::vector<std::string> errors;
  const std::string file = sourceName.empty() ? std::string() : sourceName + ": ";
  for (const rules::LevelRow& row : rows) {
    const auto it =
        std::find_if(boards.begin(), boards.end(), [&](const Board& b) { return b.level == row.level; });
    if (it == boards.end()) {
      // A row without a board is an error only when everyRow is set; otherwise it is passed over.
      if (everyRow)
        errors.push_back(file + "level " + std::to_string(row.level) + ": the file has no board for it");
      continue;
    }
    if (it != boards.begin() && std::prev(it)->level >= it->level)
      errors.push_back(prefix(*it) + "levels must appear in order, one board each");
    for (std::string& e : timedCheck(*it, row, proofs, proof)) errors.push_back(std::move(e));
  }
  // The loop above starts from the rows and would miss a board whose level is in none of them, so
  // the boards are gone through as well.
  for (const Board& b : boards)
    if (std::none_of(rows.begin(), rows.end(), [&](const rules::LevelRow& r) { return r.level == b.level; }))
      errors.push_back(prefix(b) + "the pack has no such level");
  return errors;
}

CheckedPack loadCheckedPack(const std::string& path, Proof proof) {
  BoardFile file = readBoardFile(path);
  CheckedPack result;
  result.pack = file.pack;
  result.errors = std::move(file.errors);
  const packs::PackInfo* pack = packs::packById(file.pack);
  if (!pack) {
    if (!file.pack.empty())
      result.errors.push_back(path + ": no level table for the pack " + quoted(file.pack));
  } else if (!result.ok()) {
    // Boards that did not parse are already reported; prove the rest without counting them missing.
    for (const Board& b : file.boards)
      if (const rules::LevelRow* r = pack->row(b.level))
        for (std::string& e : timedCheck(b, *r, &result.proofs, proof)) result.errors.push_back(std::move(e));
  } else {
    // A pack whose boards are still in progress may lack some levels, so missing boards are not
    // reported for it.
    for (std::string& e :
         checkPack(file.boards, pack->rows, path, !pack->boardsInProgress, &result.proofs, proof))
      result.errors.push_back(std::move(e));
  }
  // Callers get either all boards of the file or none, so a pack with any error cannot be used in
  // part.
  if (result.ok()) result.boards = std::move(file.boards);
  return result;
}

}  // namespace tess::boards

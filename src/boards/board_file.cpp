/*
 * Turns the text form of boards into Board values and back. parseBoardFile feeds the text line by
 * line to a Parser, which keeps one level block open at a time; the next "level" or "pack" line or
 * the end of the text closes the block, and it becomes a board only if no error was recorded for
 * it. Problems are collected as "source:line: reason" messages while parsing goes on, so one pass
 * can report several. formatBoard goes the other way, mapping world positions back to cells with
 * gridCellAt, and gives up on a board that does not fit its grid.
 */
#include "boards/board_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "boards/geometry.h"
#include "boards/read_file.h"

namespace tess::boards {

namespace {

constexpr int kMaxNumber = 9999;  // four digits fit on a tile face
constexpr int kMaxIndex = 99;
constexpr int kMaxLevel = 999;
// Limits columns and rows separately, not their product.
constexpr int kMaxGridCells = 40;
constexpr float kMaxMeasure = 5.0f;
// Goes into the error message for a grid line, so it has to change together with kMaxMeasure.
constexpr const char* kMaxMeasureText = "5";

// The full text must be consumed, so "3x" fails, and a leading zero is refused, so "07" fails
// while "0" passes. The four-character cap keeps the value far from int overflow.
std::optional<int> parseIndex(std::string_view text, int maxValue) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > maxValue)
    return std::nullopt;
  return value;
}

// A positive decimal such as "1.15" or "0.7", at most kMaxMeasure: digits, one point, digits.
std::optional<float> parseMeasure(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  // from_chars would also take exponents, "inf" and "nan"; this filter leaves only digits and
  // points.
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  const std::size_t point = text.find('.');
  // Without a point both searches give npos, and npos + 1 wraps to 0, which never equals the size
  // of non-empty text, so "2" passes. ".5", "5." and "1.2.3" are refused.
  if (point != text.rfind('.') || point == 0 || point + 1 == text.size()) return std::nullopt;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0.0f) || value > kMaxMeasure)
    return std::nullopt;
  return value;
}

// The words are views into the given line, so its text must outlive them. A carriage return counts
// as a blank, which lets files with CRLF line ends parse alike.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave i equal to start at the end of the line; no empty word is stored then,
    // and cell relies on that when it calls front().
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Works byte by byte for error messages: a multi-byte UTF-8 character comes out as several
// question marks.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s)
    out += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) ? '?' : c;
  return out + "\"";
}

struct PendingSlot {
  std::string face;
  Vec3 position;
  // Tells a used index from an entry that map's operator[] has just created.
  bool present = false;
};

struct PendingTray {
  Vec3 position;
  int tile = -1;  // -1: starts empty
  // Kept because a bad tile number is noticed only in assemble, long after the row was read.
  int line = 0;
};

// One level block while it is being read.
struct LevelBlock {
  Board board;
  int rowsRead = 0;
  // Set by error() and not cleared while the block lives; finishLevel then drops the board.
  bool failed = false;
  // Ordered by index, so assemble can emit slots in index order wherever they stand in the grid.
  std::map<int, PendingSlot> slots;
  std::vector<PendingTray> trays;
};

// Good for one run: the result is moved out at the end and no state is reset for a second text.
class Parser {
 public:
  explicit Parser(std::string sourceName) : source_(std::move(sourceName)) {}

  BoardFile run(std::string_view text) {
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      std::string_view line = text.substr(pos, end - pos);
      // A "#" cuts the line wherever it stands, even inside a word, so names cannot contain one.
      if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
      handleLine(splitWords(line), lineNo);
      if (end == text.size()) break;
      pos = end + 1;
    }
    // The last level has no following line to close it. Closing it before the pack check also
    // keeps the missing-pack message from being labelled with that level.
    finishLevel(lineNo);
    if (!sawPack_) error(1, "the file has no \"pack <name>\" line");
    return std::move(result_);
  }

 private:
  // Marks the open block as failed besides storing the message, so callers just report and return.
  // An error raised with no block open costs no level.
  void error(int line, const std::string& reason) {
    std::string message = source_ + ":" + std::to_string(line) + ": ";
    if (block_) {
      if (block_->board.level > 0) message += "level " + std::to_string(block_->board.level) + ": ";
      block_->failed = true;
    }
    result_.errors.push_back(message + reason);
  }

  // Blank and comment-only lines are skipped and do not count as grid rows. Keywords are tested
  // before rows, so a row cannot start with one of them.
  void handleLine(const std::vector<std::string_view>& words, int line) {
    if (words.empty()) return;
    const std::string_view head = words[0];
    if (head == "level") {
      finishLevel(line);
      startLevel(words, line);
      return;
    }
    if (head == "pack") {
      // Closed before any pack error is reported; otherwise that error would fail the level just
      // completed.
      if (block_) finishLevel(line);
      if (sawPack_) {
        error(line, "a second \"pack\" line");
      } else if (words.size() != 2) {
        error(line, "expected \"pack <name>\"");
      } else {
        result_.pack = std::string(words[1]);
        // A name that packById does not find is no error here; grid_ keeps the value it had.
        if (const packs::PackInfo* pack = packs::packById(result_.pack)) grid_ = pack->defaultGrid;
      }
      // Set even after a malformed line, so run does not also report the pack line as missing.
      sawPack_ = true;
      return;
    }
    if (head == "grid") {
      gridLine(words, line);
      return;
    }
    if (!block_) {
      error(line, "expected \"pack <name>\" or \"level <number> <set name>\", found " + quoted(head));
      return;
    }
    if (skipping_) return;  // the rest of a level whose header was unreadable
    if (block_->rowsRead < grid_.rows) {
      if (head == "equation") {
        error(line, "the grid has " + std::to_string(block_->rowsRead) + " of its " +
                        std::to_string(grid_.rows) + " rows");
        // Pretends the grid is complete, so later equation lines and finishLevel do not report the
        // same shortage again.
        block_->rowsRead = grid_.rows;
        equationLine(words, line);
        return;
      }
      gridRow(words, line);
      return;
    }
    if (head == "equation") {
      equationLine(words, line);
      return;
    }
    error(line, "expected \"equation <column> <row> across|down\" or the next level, found " + quoted(head));
  }

  // "grid <columns> <rows> <pitch> <scale>", once, after the pack line and before any level.
  void gridLine(const std::vector<std::string_view>& words, int line) {
    if (!sawPack_ || block_ || sawGrid_) {
      error(line, "a \"grid\" line goes once, after the \"pack\" line and before the first level");
      return;
    }
    // Set before the values are checked: a second grid line is refused even if the first was
    // malformed. On an error grid_ stays as it was.
    sawGrid_ = true;
    const auto malformed = [&] {
      error(line, "expected \"grid <columns> <rows> <pitch> <scale>\": 5 to " +
                      std::to_string(kMaxGridCells) +
                      " columns and rows, pitch and scale positive decimals up to " + kMaxMeasureText);
    };
    if (words.size() != 5) return malformed();
    const std::optional<int> columns = parseIndex(words[1], kMaxGridCells);
    const std::optional<int> rows = parseIndex(words[2], kMaxGridCells);
    const std::optional<float> pitch = parseMeasure(words[3]);
    const std::optional<float> scale = parseMeasure(words[4]);
    if (!columns || !rows || !pitch || !scale || *columns < 5 || *rows < 5) return malformed();
    // A loose tile and a snap target, side by side, must fit in one pitch (docs/boards.md).
    if (*pitch < (kLooseTileCollider.x + kTargetSize) * *scale) {
      error(line, "a pitch of " + std::string(words[3]) + " is less than a tile and a target wide at scale " +
                      std::string(words[4]));
      return;
    }
    grid_ = {*columns, *rows, *pitch, *scale};
  }

  void startLevel(const std::vector<std::string_view>& words, int line) {
    block_.emplace();
    // This copy holds for the whole block, since a pack line closes the block first and a grid
    // line is refused while one is open.
    block_->board.grid = grid_;
    block_->board.sourceFile = source_;
    block_->board.sourceLine = line;
    skipping_ = false;
    const std::optional<int> number = words.size() >= 2 ? parseIndex(words[1], kMaxLevel) : std::nullopt;
    if (!number || *number < 1) {
      error(line, "expected \"level <number> <set name>\" with a level number from 1 to " +
                      std::to_string(kMaxLevel));
      // The block stays open to swallow the following rows, which would otherwise each raise an
      // error of their own.
      skipping_ = true;
      return;
    }
    block_->board.level = *number;
    // Unlike a bad number, a bad name part does not skip the block, so its rows are still checked
    // for errors.
    if (words.size() != 3) {
      error(line, "expected \"level <number> <set name>\"");
      return;
    }
    block_->board.setName = std::string(words[2]);
    // A repeat fails only this later block; an earlier sound one stays in the result.
    if (std::find(levelsSeen_.begin(), levelsSeen_.end(), *number) != levelsSeen_.end())
      error(line, "the level appears a second time");
    levelsSeen_.push_back(*number);
  }

  void gridRow(const std::vector<std::string_view>& words, int line) {
    // Counted even when the row has the wrong length, so the rows after it keep their true
    // positions. Row numbers in messages start at 0.
    const int row = block_->rowsRead++;
    if (static_cast<int>(words.size()) != grid_.columns) {
      error(line, "grid row " + std::to_string(row) + " has " + std::to_string(words.size()) +
                      " cells, not " + std::to_string(grid_.columns));
      return;
    }
    for (int column = 0; column < grid_.columns; ++column)
      cell(words[static_cast<std::size_t>(column)], column, row, line);
  }

  // The first character picks the kind: "[" a slot, "(" a tray cell, a lone "." an empty cell, and
  // otherwise a fixed face.
  void cell(std::string_view token, int column, int row, int line) {
    const Vec3 at = gridToWorld(column, row, grid_);
    const std::string where = "column " + std::to_string(column) + ": ";
    if (token == ".") return;
    if (token.front() == '[') {
      const std::size_t close = token.find(']');
      if (close == std::string_view::npos) {
        error(line, where + "slot " + quoted(token) + " has no \"]\"");
        return;
      }
      // In "[12]3" close is 3, which gives face "12" and index 3. In "[12]" nothing follows the
      // bracket; substr then yields empty text, which parseIndex refuses.
      const std::string_view face = token.substr(1, close - 1);
      const std::optional<int> index = parseIndex(token.substr(close + 1), kMaxIndex);
      if (!isValidFace(face)) {
        error(line, where + "slot " + quoted(token) + ": " + quoted(face) + " is not a face");
        return;
      }
      if (!index) {
        error(line, where + "slot " + quoted(token) + " needs its index after \"]\", as in \"[" +
                        std::string(face) + "]0\"");
        return;
      }
      // The entry is created only after face and index have passed, so the map's size is the
      // number of real slots, as assemble assumes.
      PendingSlot& slot = block_->slots[*index];
      if (slot.present) {
        error(line, where + "slot index " + std::to_string(*index) + " is used twice");
        return;
      }
      slot = {std::string(face), at, true};
      return;
    }
    if (token.front() == '(') {
      if (token.size() < 2 || token.back() != ')') {
        error(line, where + "tray cell " + quoted(token) + " has no \")\"");
        return;
      }
      const std::string_view inside = token.substr(1, token.size() - 2);
      int tile = -1;
      if (!inside.empty()) {
        const std::optional<int> index = parseIndex(inside, kMaxIndex);
        if (!index) {
          error(line, where + "tray cell " + quoted(token) + ": expected a tile index or nothing");
          return;
        }
        // Whether this tile has a slot cannot be judged yet, as the slot may come in a later row;
        // assemble checks it.
        tile = *index;
      }
      block_->trays.push_back({at, tile, line});
      return;
    }
    if (!isValidFace(token)) {
      error(line,
            where + quoted(token) + " is neither a face, a slot \"[face]i\", a tray cell \"(i)\" nor \".\"");
      return;
    }
    block_->board.fixed.push_back({std::string(token), at});
  }

  // Checks only that the run lies on the grid, not what its cells hold.
  void equationLine(const std::vector<std::string_view>& words, int line) {
    const std::optional<int> column = words.size() == 4 ? parseIndex(words[1], kMaxIndex) : std::nullopt;
    const std::optional<int> row = words.size() == 4 ? parseIndex(words[2], kMaxIndex) : std::nullopt;
    const bool across = words.size() == 4 && words[3] == "across";
    const bool down = words.size() == 4 && words[3] == "down";
    if (!column || !row || (!across && !down)) {
      error(line, "expected \"equation <column> <row> across|down\"");
      return;
    }
    // A run covers five cells, so the last is four further on: starting at column 6 across it ends
    // at column 10 and needs at least 11 columns.
    const int lastColumn = *column + (across ? 4 : 0);
    const int lastRow = *row + (down ? 4 : 0);
    if (lastColumn >= grid_.columns || lastRow >= grid_.rows) {
      error(line, "the equation runs off the grid");
      return;
    }
    std::array<Vec3, 5> cells{};
    for (int k = 0; k < 5; ++k)
      cells[static_cast<std::size_t>(k)] =
          gridToWorld(*column + (across ? k : 0), *row + (down ? k : 0), grid_);
    block_->board.equations.push_back(cells);
  }

  void finishLevel(int line) {
    // Lets callers close unconditionally, as the first "level" line does with nothing open.
    if (!block_) return;
    // A reference into block_, where error() records failures, so the second test of b.failed sees
    // what assemble found. The reset must come last for the same reason.
    LevelBlock& b = *block_;
    if (!skipping_ && b.rowsRead < grid_.rows)
      error(line,
            "the grid has " + std::to_string(b.rowsRead) + " of its " + std::to_string(grid_.rows) + " rows");
    if (!b.failed) assemble(b);
    if (!b.failed) result_.boards.push_back(std::move(b.board));
    block_.reset();
    skipping_ = false;
  }

  // Slots by index, tray cells in reading order, each tile on the tray cell that names it.
  void assemble(LevelBlock& b) {
    const int line = b.board.sourceLine;
    const int count = static_cast<int>(b.slots.size());
    // Keys are distinct, so finding each of 0 to count - 1 proves there are no others. Slots 0, 1
    // and 3 give count 3, and 2 is reported missing.
    for (int i = 0; i < count; ++i) {
      if (!b.slots.count(i)) {
        error(line, "slot indices must run from 0 to " + std::to_string(count - 1) + " without gaps; " +
                        std::to_string(i) + " is missing");
        return;
      }
    }
    for (const auto& [index, slot] : b.slots) b.board.slots.push_back({slot.face, slot.position});
    // Maps a tile to its index in the tray list, with -1 for a tile not placed yet.
    b.board.startTray.assign(static_cast<std::size_t>(count), -1);
    for (std::size_t t = 0; t < b.trays.size(); ++t) {
      const int tile = b.trays[t].tile;
      // Added even when its tile number is bad, so that t stays the index of this cell in
      // board.trays.
      b.board.trays.push_back(b.trays[t].position);
      if (tile < 0) continue;
      if (tile >= count) {
        error(b.trays[t].line, "tray cell (" + std::to_string(tile) + ") names tile " + std::to_string(tile) +
                                   ", which has no slot");
        continue;
      }
      if (b.board.startTray[static_cast<std::size_t>(tile)] >= 0) {
        error(b.trays[t].line, "tile " + std::to_string(tile) + " starts on two tray cells");
        continue;
      }
      b.board.startTray[static_cast<std::size_t>(tile)] = static_cast<int>(t);
    }
    // A board is accepted only if each slot's tile has a starting tray cell, so no -1 is left in
    // startTray.
    for (int i = 0; i < count; ++i)
      if (b.board.startTray[static_cast<std::size_t>(i)] < 0)
        error(line,
              "tile " + std::to_string(i) + " has no tray cell \"(" + std::to_string(i) + ")\" to start on");
  }

  std::string source_;
  BoardFile result_;
  // Engaged from a "level" line until finishLevel; error() uses it to decide whether a level is
  // affected.
  std::optional<LevelBlock> block_;
  bool sawPack_ = false;
  bool sawGrid_ = false;
  // Comes from the pack's default, then from a "grid" line if there is one, and is fixed once the
  // first level opens.
  packs::Grid grid_;
  bool skipping_ = false;
  std::vector<int> levelsSeen_;
};

}  // namespace

BoardFile parseBoardFile(std::string_view text, const std::string& sourceName) {
  return Parser(sourceName).run(text);
}

// An unreadable file is reported through the same error list as bad content, so callers have one
// place to look.
BoardFile readBoardFile(const std::string& path) {
  const std::optional<std::string> text = readFile(path);
  if (text) return parseBoardFile(*text, path);
  BoardFile file;
  file.errors.push_back(path + ": cannot be read");
  return file;
}

std::optional<GridCell> gridCellAt(const Vec3& position, const packs::Grid& grid) {
  const Vec2 g = worldToGrid(position, grid);
  const int column = static_cast<int>(std::lround(g.x));
  const int row = static_cast<int>(std::lround(g.y));
  if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return std::nullopt;
  // Rounding alone would accept a position between cells, such as column 2.3 as column 2. Mapping
  // the cell back and comparing refuses it.
  if (!positionsEqual(gridToWorld(column, row, grid), position)) return std::nullopt;
  return GridCell{column, row};
}

std::string describePosition(const Vec3& position, const packs::Grid& grid) {
  if (const auto cell = gridCellAt(position, grid))
    return "column " + std::to_string(cell->column) + ", row " + std::to_string(cell->row);
  std::ostringstream out;
  // Sets significant digits, not decimals: 12.3456 prints as 12.35.
  out.precision(4);
  out << "x " << position.x << ", y " << position.y << ", z " << position.z;
  return out.str();
}

// Writes one level block without "pack" or "grid" lines, so reading it back needs the same grid in
// force. Returns nothing when an item is off the grid or two items share a cell.
std::optional<std::string> formatBoard(const Board& board) {
  const auto columns = static_cast<std::size_t>(board.grid.columns);
  std::vector<std::vector<std::string>> grid(static_cast<std::size_t>(board.grid.rows),
                                             std::vector<std::string>(columns, "."));
  auto put = [&](const Vec3& at, std::string token) {
    const auto cell = gridCellAt(at, board.grid);
    if (!cell) return false;
    std::string& slot = grid[static_cast<std::size_t>(cell->row)][static_cast<std::size_t>(cell->column)];
    if (slot != ".") return false;
    slot = std::move(token);
    return true;
  };
  for (const BoardCell& f : board.fixed)
    if (!put(f.position, f.face)) return std::nullopt;
  // The position in the list becomes the written index, so parsing restores the same slot order.
  for (std::size_t i = 0; i < board.slots.size(); ++i)
    if (!put(board.slots[i].position, "[" + board.slots[i].face + "]" + std::to_string(i)))
      return std::nullopt;
  for (std::size_t t = 0; t < board.trays.size(); ++t) {
    std::string token = "()";
    // startTray goes from tile to tray, so each tray cell has to search for its tile; with no
    // match it stays "()".
    for (std::size_t i = 0; i < board.startTray.size(); ++i)
      if (board.startTray[i] == static_cast<int>(t)) token = "(" + std::to_string(i) + ")";
    if (!put(board.trays[t], token)) return std::nullopt;
  }
  // Columns are padded to their widest token plus two spaces: beside "[7]0", width 4, a "." is
  // followed by 5 spaces. The last column gets none.
  std::vector<std::size_t> width(columns, 1);
  for (const auto& row : grid)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  std::string out = "level " + std::to_string(board.level) + " " + board.setName + "\n";
  for (const auto& row : grid) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(width[c] - row[c].size() + 2, ' ');
    }
    out += line + "\n";
  }
  // The first two cells settle the direction: the same row means across, otherwise down. The other
  // three are not looked at.
  for (const auto& run : board.equations) {
    const auto first = gridCellAt(run[0], board.grid);
    const auto second = gridCellAt(run[1], board.grid);
    if (!first || !second) return std::nullopt;
    out += "equation " + std::to_string(first->column) + " " + std::to_string(first->row) +
           (second->row == first->row ? " across\n" : " down\n");
  }
  return out;
}

}  // namespace tess::boards

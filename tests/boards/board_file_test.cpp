/*
 * Checks how the text of a board file becomes boards, and how bad text becomes errors that start
 * with the file name and, once there is text to read, the line. Most tests start from one small
 * two-tile file: it is parsed as it stands, written out and parsed again, or damaged in one line
 * to see which error comes first. Others build their own text for grids of another size, a level
 * cut short and plain junk. Expected positions are worked out through gridToWorld from column and
 * row, so the tests hold no world coordinates of their own.
 */
#include "boards/board_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "boards/geometry.h"
#include "packs/packs.h"

namespace tess::boards {
namespace {

const char* kSmallFile = R"(# two tiles
pack beginner

level 2 Level_2
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  [2]0  +  1  =  [3]1  .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     (1)   .  (0)   .  .  .  .
)";

// Columns and rows count from 0, so "[2]0" as fourth cell of the third row is (3, 2). Fixed cells
// are kept in reading order "+", "1", "=", which makes the number entry 1. Tray cells name their
// tile: "(1)" stands left of "(0)", so tile 1 starts at column 4 and tile 0 at column 6.
TEST(BoardFile, ReadsCellsIntoWorldPositions) {
  const BoardFile file = parseBoardFile(kSmallFile, "small.txt");
  ASSERT_TRUE(file.ok()) << file.errors.front();
  EXPECT_EQ(file.pack, "beginner");
  ASSERT_EQ(file.boards.size(), 1u);
  const Board& b = file.boards[0];
  EXPECT_EQ(b.level, 2);
  EXPECT_EQ(b.setName, "Level_2");
  EXPECT_EQ(b.sourceLine, 4);
  ASSERT_EQ(b.slots.size(), 2u);
  EXPECT_EQ(b.slots[0].face, "2");
  EXPECT_EQ(b.slots[0].position, gridToWorld(3, 2));
  EXPECT_EQ(b.slots[1].face, "3");
  ASSERT_EQ(b.fixed.size(), 3u);
  EXPECT_EQ(b.fixed[1].face, "1");
  EXPECT_EQ(b.fixed[1].position, gridToWorld(5, 2));
  ASSERT_EQ(b.trays.size(), 2u);
  EXPECT_EQ(b.tileStart(1), gridToWorld(4, 5));
  EXPECT_EQ(b.tileStart(0), gridToWorld(6, 5));
  EXPECT_TRUE(b.equations.empty());
}

TEST(BoardFile, FormatRoundTrips) {
  const BoardFile file = parseBoardFile(kSmallFile, "small.txt");
  ASSERT_TRUE(file.ok());
  const auto text = formatBoard(file.boards[0]);
  ASSERT_TRUE(text);
  // formatBoard writes the level without a pack line, so one is put in front. The added equation
  // starts at column 3 and runs five cells across, so its last cell is column 3 + 4 = 7.
  const BoardFile again = parseBoardFile("pack beginner\n" + *text + "equation 3 2 across\n", "again.txt");
  ASSERT_TRUE(again.ok()) << again.errors.front();
  const Board& b = again.boards[0];
  EXPECT_EQ(b.slots[0].position, file.boards[0].slots[0].position);
  EXPECT_EQ(b.startTray, file.boards[0].startTray);
  ASSERT_EQ(b.equations.size(), 1u);
  EXPECT_EQ(b.equations[0][4], gridToWorld(7, 2));
}

// Replaces one line of the small file (1-based) and expects an error on that line.
struct BadLine {
  const char* name;
  int line;
  const char* replacement;
  const char* reason;
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

class BoardFileErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(BoardFileErrors, NameFileLineAndLevel) {
  const BadLine& bad = GetParam();
  std::string text = kSmallFile;
  std::size_t start = 0;
  for (int i = 1; i < bad.line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  text.replace(start, end - start, bad.replacement);
  const BoardFile file = parseBoardFile(text, "small.txt");
  ASSERT_FALSE(file.ok());
  const std::string expected = "small.txt:" + std::to_string(bad.line) + ": ";
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(file.errors.front().rfind(expected, 0), 0u) << file.errors.front();
  EXPECT_NE(file.errors.front().find(bad.reason), std::string::npos) << file.errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardFileErrors,
    ::testing::Values(
        BadLine{"BadFace", 7, ".  .  .  [2]0  +  x  =  [3]1  .  .  .", "level 2: column 5: \"x\" is neither"},
        BadLine{"LeadingZero", 7, ".  .  .  [2]0  +  01  =  [3]1  .  .  .", "is neither"},
        BadLine{"ShortRow", 6, ".  .  .", "has 3 cells, not 11"},
        BadLine{"SlotWithoutIndex", 7, ".  .  .  [2]  +  1  =  [3]1  .  .  .", "needs its index"},
        BadLine{"SlotIndexTwice", 7, ".  .  .  [2]1  +  1  =  [3]1  .  .  .", "used twice"},
        BadLine{"TrayNamesNoTile", 10, ".  .  .  .  (1)  .  (5)  .  .  .  .", "has no slot"},
        BadLine{"BadLevelNumber", 4, "level two Level_2",
                "small.txt:4: expected \"level <number> <set name>\" with a level number"},
        BadLine{"MissingSetName", 4, "level 2", "set name"},
        BadLine{"UnknownLine", 2, "pick beginner", "expected \"pack <name>\""},
        BadLine{"BadEquation", 11, "equation 9 2 across", "runs off the grid"},
        BadLine{"GridWithoutScale", 3, "grid 11 6 1.3", "expected \"grid <columns> <rows> <pitch> <scale>\""},
        BadLine{"GridTooSmall", 3, "grid 4 6 1.3 1", "5 to 40 columns"},
        BadLine{"GridScaleZero", 3, "grid 11 6 1.3 0", "expected \"grid"},
        BadLine{"GridPitchNotADecimal", 3, "grid 11 6 1e1 1", "expected \"grid"},
        BadLine{"GridTooTight", 3, "grid 11 6 1.2 1", "a pitch of 1.2 is less than a tile and a target wide"},
        BadLine{"GridAfterALevel", 11, "grid 11 6 1.3 1", "before the first level"}),
    [](const auto& param) { return std::string(param.param.name); });

// The grid comes from the file's "grid" line, else from the pack; every position follows it.
TEST(BoardFile, GridFromTheFileOrThePack) {
  const std::string easyRows = std::string(6, '\n');
  // The pitch of 1.2 is accepted here because the scale is 0.9; the GridTooTight case refuses the
  // same pitch at scale 1.
  std::string text = "pack easy\ngrid 12 5 1.2 0.9\nlevel 1 Level_1\n";
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 12; ++column)
      text += row == 4 && column == 3 ? "(0) " : row == 1 && column == 5 ? "[7]0 " : ". ";
    text += "\n";
  }
  const BoardFile file = parseBoardFile(text, "grid.txt");
  ASSERT_TRUE(file.ok()) << file.errors.front();
  const packs::Grid grid{12, 5, 1.2f, 0.9f};
  const Board& b = file.boards.at(0);
  EXPECT_EQ(b.grid, grid);
  EXPECT_EQ(b.slots.at(0).position, gridToWorld(5, 1, grid));
  EXPECT_EQ(b.trays.at(0), gridToWorld(3, 4, grid));
  EXPECT_EQ(gridCellAt(b.trays.at(0), grid), (GridCell{3, 4}));

  const BoardFile normal = parseBoardFile("pack normal\n", "normal.txt");
  const BoardFile beginner = parseBoardFile(kSmallFile, "small.txt");
  EXPECT_TRUE(normal.ok());
  EXPECT_EQ(beginner.boards.at(0).grid, packs::packInfo(packs::Pack::Beginner).defaultGrid);
  EXPECT_EQ(beginner.boards.at(0).grid, packs::Grid{});
}

TEST(BoardFile, ShortGridIsReported) {
  const BoardFile file =
      parseBoardFile("pack beginner\nlevel 1 Level_1\n. . . . . . . . . . .\nlevel 2 Level_2\n", "short.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.errors.front(), "short.txt:4: level 1: the grid has 1 of its 6 rows");
}

TEST(BoardFile, MissingTrayCellForATile) {
  std::string text = kSmallFile;
  // The empty parentheses still count as one cell, so the row keeps its 11 cells and the parser
  // gets as far as matching tiles to trays. That error belongs to the whole level and is reported
  // on the level line, 4, not on the tray row.
  text.replace(text.find("(1)"), 3, "() ");
  const BoardFile file = parseBoardFile(text, "small.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_NE(file.errors.front().find("small.txt:4: level 2: tile 1 has no tray cell"), std::string::npos)
      << file.errors.front();
}

TEST(BoardFile, GarbageNeverCrashes) {
  std::string junk = "pack beginner\nlevel 1 Level_1\n";
  // 37 is odd, so each run of 256 steps yields every byte value once, zero bytes and newlines
  // included; 2000 steps go through them seven times and more.
  for (int i = 0; i < 2000; ++i) junk += static_cast<char>((i * 37) % 256);
  junk += "\n[[[ ]]] (((( )))) [99999]99999 (-1) [=]\n";
  const BoardFile file = parseBoardFile(junk, "junk.txt");
  EXPECT_FALSE(file.ok());
  EXPECT_TRUE(file.boards.empty());
  EXPECT_EQ(file.errors.front().rfind("junk.txt:", 0), 0u);
}

TEST(BoardFile, UnreadableFileIsOneError) {
  const BoardFile file = readBoardFile("/nonexistent/boards.txt");
  ASSERT_EQ(file.errors.size(), 1u);
  // Nothing was read, so the message has no line number.
  EXPECT_EQ(file.errors[0], "/nonexistent/boards.txt: cannot be read");
}

}  // namespace
}  // namespace tess::boards

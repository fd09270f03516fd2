#include "boards/board_generate.h"

#include <gtest/gtest.h>

#include "boards/board_check.h"
#include "boards/board_file.h"
#include "packs/packs.h"
#include "rows.h"

namespace tess::boards {
namespace {

const std::vector<rules::LevelRow>& beginnerRows() {
  return packs::packInfo(packs::Pack::Beginner).rows;
}

TEST(BoardGenerate, SameSeedSameBoard) {
  const rules::LevelRow& row = beginnerRows()[11];  // two slot groups, one of four
  const auto a = generateBoard(row, 30, 7);
  const auto b = generateBoard(row, 30, 7);
  ASSERT_TRUE(a.board) << a.failure;
  ASSERT_TRUE(b.board);
  EXPECT_EQ(formatBoard(*a.board), formatBoard(*b.board));
  // Only this pair of seeds is shown to differ; nothing here promises that two seeds never give
  // the same board.
  const auto c = generateBoard(row, 30, 8);
  ASSERT_TRUE(c.board) << c.failure;
  EXPECT_NE(formatBoard(*a.board), formatBoard(*c.board));
}

// Every Beginner row, through the text format and back, passes the checker.
TEST(BoardGenerate, OutputPassesTheChecker) {
  for (const rules::LevelRow& row : beginnerRows()) {
    const auto generated = generateBoard(row, 30, 3);
    ASSERT_TRUE(generated.board) << "level " << row.level << ": " << generated.failure;
    const auto text = formatBoard(*generated.board);
    ASSERT_TRUE(text);
    // The parsed copy is what gets checked, so a detail lost in writing or reading shows up as a
    // checker error.
    const BoardFile file = parseBoardFile("pack beginner\n" + *text, "generated.txt");
    ASSERT_TRUE(file.ok()) << file.errors.front();
    const auto errors = checkBoard(file.boards.at(0), row);
    EXPECT_TRUE(errors.empty()) << *text << errors.front();
  }
}

// The larger packs' rows fit their grids, the largest with the tray in two rows.
TEST(BoardGenerate, LargerRowsFitTheirPacksGrid) {
  for (const auto& [pack, level] : {std::pair{packs::Pack::Easy, 6}, std::pair{packs::Pack::Normal, 4},
                                    std::pair{packs::Pack::Normal, 13}}) {
    const packs::PackInfo& info = packs::packInfo(pack);
    // row(level) gives a pointer that is dereferenced at once, so a level listed above must exist
    // in its pack.
    const rules::LevelRow& row = *info.row(level);
    GenerateOptions options;
    options.grid = info.defaultGrid;
    const auto generated = generateBoard(row, info.levelCount, 5, options);
    ASSERT_TRUE(generated.board) << info.name << " " << level << ": " << generated.failure;
    EXPECT_EQ(generated.board->grid, info.defaultGrid);
    EXPECT_EQ(generated.board->setName, row.objectSet);
    EXPECT_TRUE(checkBoard(*generated.board, row).empty());
  }
}

// A second tray row on the six-row Beginner grid would leave the equations four rows, too few to
// run down and cross: the generator says so at once instead of searching in vain.
TEST(BoardGenerate, KeepsFiveRowsForTheEquationsAboveATrayOfTwoRows) {
  GenerateOptions options;
  options.tiles = 12;
  const auto generated = generateBoard(beginnerRows().back(), 30, 7, options);
  EXPECT_FALSE(generated.board);
  EXPECT_EQ(generated.failure, "the generator lays out 1 to 11 movable tiles on this grid");
}

TEST(BoardGenerate, ListsEquationsWhenAsked) {
  const rules::LevelRow row = testing::equationRow(5, 4);
  GenerateOptions options;
  // The row asks for 4 equations and the options supply the number of tiles. The checker accepts
  // an equation row only when the board lists exactly as many equations as the row reads.
  options.tiles = 9;
  const auto generated = generateBoard(row, 30, 11, options);
  ASSERT_TRUE(generated.board) << generated.failure;
  EXPECT_EQ(generated.board->equations.size(), 4u);
  EXPECT_TRUE(checkBoard(*generated.board, row).empty());
}

}  // namespace
}  // namespace tess::boards

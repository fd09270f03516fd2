#include "boards/board_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "boards/board_file.h"
#include "boards/geometry.h"
#include "packs/packs.h"
#include "rows.h"

namespace tess::boards {
namespace {

using testing::slotRow;

// Two tiles, "2 + 1 = 3", with the tray reversed: it passes every check.
const char* kGood = R"(pack beginner
level 2 Level_2
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  [2]0  +  1  =  [3]1  .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     (1)   .  (0)   .  .  .  .
)";

Board parse(const std::string& text) {
  const BoardFile file = parseBoardFile(text, "fixture.txt");
  EXPECT_TRUE(file.ok()) << (file.errors.empty() ? "" : file.errors.front());
  return file.boards.empty() ? Board{} : file.boards.front();
}

std::string withRow(const std::string& row) {
  std::string text = kGood;
  const std::size_t at = text.find(".  .  .  [2]0");
  text.replace(at, text.find('\n', at) - at, row);
  return text;
}

const rules::LevelRow kRow = slotRow(2, 2);
constexpr std::uint64_t kFewSteps = 2000;

TEST(BoardCheck, GoodBoardPasses) {
  const auto errors = checkBoard(parse(kGood), kRow);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

struct BadBoard {
  const char* name;
  std::function<Board()> make;
  rules::LevelRow row;
  const char* reason;
};

void PrintTo(const BadBoard& c, std::ostream* os) {
  *os << c.name;
}

class BoardCheckRejects : public ::testing::TestWithParam<BadBoard> {};

TEST_P(BoardCheckRejects, WithFileLineLevelAndReason) {
  const BadBoard& bad = GetParam();
  const auto errors = checkBoard(bad.make(), bad.row);
  ASSERT_FALSE(errors.empty());
  bool found = false;
  for (const auto& e : errors) {
    EXPECT_EQ(e.rfind("fixture.txt:2: level 2: ", 0), 0u) << e;
    found = found || e.find(bad.reason) != std::string::npos;
  }
  EXPECT_TRUE(found) << "no \"" << bad.reason << "\" in: " << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardCheckRejects,
    ::testing::Values(
        BadBoard{"WrongCount", [] { return parse(kGood); }, slotRow(2, 3), "judges 3"},
        BadBoard{"FaceSharedOutsideGroup",
                 [] { return parse(withRow(".  .  .  [1]0  +  1  =  2  .  [1]1  .")); }, kRow,
                 "share no slot group"},
        BadBoard{"GroupFacesDiffer", [] { return parse(kGood); }, slotRow(2, 2, {{0, 1}}),
                 "form a slot group but show"},
        BadBoard{"OutsideArea",
                 [] {
                   Board b = parse(kGood);
                   b.trays.push_back({8.0f, 0.0f, -3.5f});
                   return b;
                 },
                 kRow, "outside the board area"},
        BadBoard{"OverlappingColliders",
                 [] {
                   Board b = parse(kGood);
                   b.fixed.push_back({"7", b.trays[0] + Vec3(0.7f, 0.0f, 0.0f)});
                   return b;
                 },
                 kRow, "overlap at rest"},
        BadBoard{"TargetsTooClose",
                 [] {
                   Board b = parse(kGood);
                   b.trays.push_back(b.trays[0] + Vec3(0.0f, 0.0f, 1.2f));
                   return b;
                 },
                 kRow, "closer than a tile and a target wide"},
        BadBoard{"UnreachableTarget",
                 [] {
                   Board b = parse(kGood);
                   b.trays.push_back({0.0f, 0.0f, -4.5f});  // inside the area, below the pointer's reach
                   return b;
                 },
                 kRow, "cannot be reached by a drag"},
        BadBoard{"FalseEquation", [] { return parse(withRow(".  .  .  [2]0  +  1  =  [4]1  .  .  .")); },
                 kRow, "\"2 + 1 = 4\" with every tile home, which is false"},
        BadBoard{"SecondSolution", [] { return parse(withRow(".  .  .  [2]0  +  [3]1  =  5  .  .  .")); },
                 kRow, "second solution that the rule would not accept: slot 0 \"3\", slot 1 \"2\""},
        BadBoard{"TrayInSlotOrder",
                 [] {
                   Board b = parse(kGood);
                   b.startTray = {0, 1};
                   return b;
                 },
                 kRow, "order of their slot indices"},
        BadBoard{"UnevenTray",
                 [] {
                   Board b = parse(kGood);  // two tray cells in row 5
                   b.trays.push_back(gridToWorld(8, 5));
                   b.trays.push_back(gridToWorld(2, 4));
                   return b;
                 },
                 kRow, "tray row 4 holds 1 cell and row 5 holds 3"},
        BadBoard{"MalformedRun", [] { return parse(withRow(".  .  .  [2]0  +  1  3  [3]1  .  .  .")); }, kRow,
                 "not number, sign, number, sign, number"},
        BadBoard{"RunOfWrongLength", [] { return parse(withRow(".  .  .  [2]0  +  1  =  [3]1  4  .  .")); },
                 kRow, "touch in a run of 6"},
        BadBoard{"OffBoardSurface",
                 [] {
                   Board b = parse(kGood);
                   b.slots[0].position.y = 0.5f;
                   return b;
                 },
                 kRow, "does not lie on the board surface"},
        BadBoard{"BadSetName",
                 [] {
                   Board b = parse(kGood);
                   b.setName = "Level_3";
                   return b;
                 },
                 kRow, "set name \"Level_3\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BoardCheck, AcceptsEitherSideForTheResult) {
  EXPECT_TRUE(equationHolds({"7", "=", "3", "+", "4"}));
  EXPECT_TRUE(equationHolds({"3", "*", "4", "=", "12"}));
  EXPECT_TRUE(equationHolds({"9", "-", "9", "=", "0"}));
  EXPECT_FALSE(equationHolds({"9", "-", "9", "=", "0"}, 1));  // equation rules need a result of 1 or more
  EXPECT_FALSE(equationHolds({"3", "=", "4", "=", "7"}));
  EXPECT_FALSE(equationHolds({"3", "+", "4", "+", "7"}));
  EXPECT_FALSE(equationHolds({"2", "-", "5", "=", "3"}));
}

// Half the cells of the fullest row is even enough: a row of one cell beside a row of two passes.
TEST(BoardCheck, TrayRowHalfAsFullAsTheFullestPasses) {
  Board b = parse(kGood);
  b.trays.push_back(gridToWorld(2, 4));
  const auto errors = checkBoard(b, kRow);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A swap within a slot group is what the rule accepts, so it is no second solution.
TEST(BoardCheck, SwapInsideAGroupIsNoSecondSolution) {
  const Board b = parse(withRow(".  .  .  [2]0  +  [2]1  =  4  .  .  ."));
  const auto errors = checkBoard(b, slotRow(2, 2, {{0, 1}}));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Crossing equations pin a commutative pair: "2 + 3 = 5" alone has two solutions, the down
// equation through the 3 leaves one.
TEST(BoardCheck, CrossingMakesAPuzzleFair) {
  const Board b = parse(R"(pack beginner
level 2 Level_2
.  .  .  .     .  3  .  .  .  .  .
.  .  .  .     .  +  .  .  .  .  .
.  .  .  [2]0  +  [3]1  =  5  .  .  .
.  .  .  .     .  =  .  .  .  .  .
.  .  .  .     .  6  .  .  .  .  .
.  .  .  .     (1)   .  (0)   .  .  .  .
)");
  const auto errors = checkBoard(b, kRow);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(BoardCheck, ListedEquationsMustBeTheBoardsRuns) {
  Board b = parse(kGood + std::string("equation 3 2 across\n"));
  EXPECT_TRUE(checkBoard(b, kRow).empty());
  b.equations.clear();
  b.equations.push_back(
      {gridToWorld(0, 0), gridToWorld(1, 0), gridToWorld(2, 0), gridToWorld(3, 0), gridToWorld(4, 0)});
  const auto errors = checkBoard(b, kRow);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("is not a five-cell run"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("is not listed"), std::string::npos) << errors[1];
}

// The camera must let the player carry a tile to every cell of every pack's grid.
TEST(BoardCheck, EveryGridCellIsReachable) {
  for (packs::Pack pack : packs::kPacks) {
    const packs::Grid& grid = packs::packInfo(pack).defaultGrid;
    for (int row = 0; row < grid.rows; ++row)
      for (int column = 0; column < grid.columns; ++column)
        for (float height : {kRestHeight, kHoverHeight}) {
          const Vec3 p = gridToWorld(column, row, grid);
          const Vec3 s = gameplayWorldToScreen({p.x, height, p.z}, 1280, 720, grid);
          const std::string where =
              packs::packInfo(pack).name + " " + std::to_string(column) + "," + std::to_string(row);
          EXPECT_GT(s.z, 0.0f) << where;
          EXPECT_GE(s.y - 720 * 15 / 100, 0.0f) << where;
          EXPECT_LE(s.y, 720.0f) << where;
          EXPECT_GE(s.x, 0.0f) << where;
          EXPECT_LE(s.x, 1280.0f) << where;
          EXPECT_TRUE(p.x >= kBoardMinX && p.x <= kBoardMaxX && p.z >= kBoardMinZ && p.z <= kBoardMaxZ)
              << where;
        }
  }
}

// Column 0 is on the player's left and row 0 at the top, so equations read left to right.
TEST(BoardCheck, GridReadsLeftToRightTopToBottom) {
  const Vec3 left = gameplayWorldToScreen(gridToWorld(0, 2), 1280, 720);
  const Vec3 right = gameplayWorldToScreen(gridToWorld(10, 2), 1280, 720);
  const Vec3 top = gameplayWorldToScreen(gridToWorld(5, 0), 1280, 720);
  const Vec3 bottom = gameplayWorldToScreen(gridToWorld(5, 5), 1280, 720);
  EXPECT_LT(left.x, right.x);
  EXPECT_GT(top.y, bottom.y);
}

TEST(BoardCheck, ShippedBeginnerPackPasses) {
  const CheckedPack pack = loadCheckedPack(std::string(TESS_SOURCE_DIR) + "/data/boards/beginner.txt");
  ASSERT_TRUE(pack.ok()) << pack.errors.front();
  EXPECT_EQ(pack.pack, "beginner");
  ASSERT_EQ(pack.boards.size(), 30u);
  const auto& rows = packs::packInfo(packs::Pack::Beginner).rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(pack.boards[i].level, rows[i].level);
    EXPECT_EQ(static_cast<int>(pack.boards[i].tileCount()), rows[i].tiles);
  }
}

// The largest slot levels fit: 18 tiles on the Normal grid, the tray in two rows of nine.
TEST(BoardCheck, EighteenTilePrototypePassesOnTheNormalGrid) {
  // One board of a pack file: read it, and prove it against the row it is drawn for.
  const BoardFile file = readBoardFile(TESS_SOURCE_DIR "/tests/boards/fixtures/normal_18_tiles.txt");
  ASSERT_TRUE(file.ok()) << file.errors.front();
  ASSERT_EQ(file.boards.size(), 1u);
  const Board& board = file.boards[0];
  const packs::PackInfo& normal = packs::packInfo(packs::Pack::Normal);
  EXPECT_EQ(board.grid, normal.defaultGrid);
  EXPECT_EQ(board.tileCount(), 18u);
  EXPECT_TRUE(checkBoard(board, *normal.row(4)).empty());
  std::map<int, int> perRow;
  for (const Vec3& t : board.trays)
    if (const auto cell = gridCellAt(t, board.grid)) ++perRow[cell->row];
  EXPECT_EQ(perRow, (std::map<int, int>{{board.grid.rows - 2, 9}, {board.grid.rows - 1, 9}}));
  // Against a row of another shape it fails, so the pass above is no accident.
  EXPECT_FALSE(checkBoard(board, *normal.row(13)).empty());
}

// Equation rows: no slot groups and no equal-face test, but exactly K listed equations.
TEST(BoardCheck, EquationRowsNeedTheirListedEquations) {
  const Board listed = parse(kGood + std::string("equation 3 2 across\n"));
  EXPECT_TRUE(checkBoard(listed, testing::equationRow(2, 1)).empty());
  const auto unlisted = checkBoard(parse(kGood), testing::equationRow(2, 1));
  ASSERT_FALSE(unlisted.empty());
  EXPECT_NE(unlisted.front().find("lists 0 equations; the level's rule reads 1"), std::string::npos)
      << unlisted.front();
  const auto tooFew = checkBoard(listed, testing::equationRow(2, 4));
  ASSERT_FALSE(tooFew.empty());
  EXPECT_NE(tooFew.front().find("reads 4"), std::string::npos) << tooFew.front();
  // Equal faces that no group holds are fine where the rule reads faces.
  const Board equal = parse(withRow(".  .  .  [2]0  +  [2]1  =  4  .  .  .") + "equation 3 2 across\n");
  EXPECT_TRUE(checkBoard(equal, testing::equationRow(2, 1)).empty());
  EXPECT_FALSE(checkBoard(equal, kRow).empty());
}

// An equation rule reads the faces, so a second true arrangement completes the level too: the
// checker counts solutions for equation rows instead of failing. "[2] + [3] = 5" has two.
TEST(BoardCheck, EquationRowsCountTheirSolutions) {
  const auto count = [](const std::string& row) {
    std::optional<std::uint64_t> solutions;
    const auto errors = checkBoard(parse(withRow(row) + "equation 3 2 across\n"), testing::equationRow(2, 1),
                                   kSearchLimit, Proof::Full, &solutions);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return solutions;
  };
  EXPECT_EQ(count(".  .  .  [2]0  +  [3]1  =  5  .  .  ."), 2u);
  EXPECT_EQ(count(".  .  .  [7]0  -  [3]1  =  4  .  .  ."), 1u);  // 3 - 7 is below 1
  EXPECT_EQ(count(".  .  .  [2]0  +  [2]1  =  4  .  .  ."), 1u);  // equal faces count once
  EXPECT_FALSE(checkBoard(parse(withRow(".  .  .  [2]0  +  [3]1  =  5  .  .  .")), kRow).empty());
}

// With every tile home each equation must be right as the rule judges it: its result at least 1
// and equal to its own answer, never to the number at the other end.
TEST(BoardCheck, EquationRowsNeedTheRulesVerdictAtHome) {
  for (const char* row : {".  .  .  [5]0  *  1  =  [7]1  .  .  .", ".  .  .  [9]0  =  1  *  [3]1  .  .  .",
                          ".  .  .  [3]0  -  3  =  [0]1  .  .  ."}) {
    const auto errors = checkBoard(parse(withRow(row) + "equation 3 2 across\n"), testing::equationRow(2, 1));
    EXPECT_FALSE(errors.empty()) << row;
  }
}

// A slot on no listed equation would hold a tile that nothing judges but the count of placed tiles.
TEST(BoardCheck, EquationRowsReadEverySlot) {
  const Board b = parse(R"(pack beginner
level 2 Level_2
.  .  .  .     .  .  .  .     .  .  [4]2
.  .  .  .     .  .  .  .     .  .  .
.  .  .  [2]0  +  1  =  [3]1  .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  .  .     .  .  .  .     .  .  .
.  .  (2)  .     (1)   .  (0)   .  .  .  .
equation 3 2 across
)");
  const auto errors = checkBoard(b, testing::equationRow(2, 1));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.front().find("slot 2 (column 10, row 0) is a cell of no listed equation"),
            std::string::npos)
      << errors.front();
}

TEST(BoardCheck, PackNeedsEveryLevelOnce) {
  BoardFile file = parseBoardFile(kGood, "fixture.txt");
  const auto errors = checkPack(file.boards, {slotRow(1, 1), kRow}, "fixture.txt");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "fixture.txt: level 1: the file has no board for it");
}

// The fairness search places faces, not tiles, and every equation cuts it the moment its last
// slot is filled, so even Normal level 4 (18 tiles, groups of six and four: 18! / (6! 4!), some
// 3.7e11 arrangements) is proven exhaustively in under two thousand steps.
TEST(BoardCheck, ShippedSlotBoardsAreProvenWithoutEnumeratingArrangements) {
  for (packs::Pack p : {packs::Pack::Easy, packs::Pack::Normal}) {
    const packs::PackInfo& info = packs::packInfo(p);
    const CheckedPack pack = loadCheckedPack(TESS_SOURCE_DIR "/data/" + info.boardFile);
    ASSERT_TRUE(pack.ok()) << pack.errors.front();
    for (const Board& board : pack.boards) {
      const rules::LevelRow& row = *info.row(board.level);
      if (row.kind != rules::RuleKind::PackSlot) continue;
      const auto errors = checkBoard(board, row, kFewSteps);
      EXPECT_TRUE(errors.empty()) << info.name << " " << board.level << ": " << errors.front();
    }
  }
}

TEST(BoardCheck, HopelessSearchGivesUpInsteadOfHanging) {
  const Board b = parse(withRow(".  .  .  [2]0  +  [3]1  =  5  .  .  ."));
  const auto errors = checkBoard(b, kRow, 1);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("gave up after 1 steps"), std::string::npos) << errors.back();
}

}  // namespace
}  // namespace tess::boards

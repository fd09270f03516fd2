// The equation rule in a real gameplay scene: the cell scan over tiles, the one-call lag, the
// mended checks, moving on to the next level and reloading, and what the runner's dump shows.
#include "rules/equation/equation_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boards/board.h"
#include "content/tiles.h"
#include "gameplay_fixture.h"
#include "packs/packs.h"
#include "script/interpreter.h"

namespace tess::testing {
namespace {

using packs::Pack;
using rules::EquationCall;
using rules::EquationLevelState;

// Cell (column, row) of the sketches below: 1.3 apart, like the Beginner grid, inside the board
// area, so tiles at rest on neighbouring cells never touch.
Vec3 cellAt(int column, int row) {
  return {(5.5f - static_cast<float>(column)) * 1.3f, 0.0f, 3.4f - static_cast<float>(row) * 1.3f};
}

// A board from a sketch in the board-file notation (".", a face, "[face]i", "(i)", "()"), with
// the equations that start at the given cells.
boards::Board sketchBoard(int level, const std::string& setName, const std::vector<std::string>& rows,
                          const std::vector<std::tuple<int, int, bool>>& equations) {
  boards::Board b;
  b.level = level;
  b.setName = setName;
  std::vector<std::pair<int, boards::BoardCell>> slots;
  std::vector<std::pair<int, int>> starts;  // tile, tray
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::istringstream words(rows[r]);
    std::string w;
    for (int c = 0; words >> w; ++c) {
      const Vec3 at = cellAt(c, static_cast<int>(r));
      if (w == ".") continue;
      if (w.front() == '[') {
        const auto close = w.find(']');
        slots.push_back({std::stoi(w.substr(close + 1)), {w.substr(1, close - 1), at}});
      } else if (w.front() == '(') {
        if (w.size() > 2) starts.push_back({std::stoi(w.substr(1)), static_cast<int>(b.trays.size())});
        b.trays.push_back(at);
      } else {
        b.fixed.push_back({w, at});
      }
    }
  }
  std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
  for (auto& s : slots) b.slots.push_back(s.second);
  std::sort(starts.begin(), starts.end());
  for (auto& s : starts) b.startTray.push_back(s.second);
  for (const auto& [column, row, across] : equations) {
    std::array<Vec3, 5> cells;
    for (int k = 0; k < 5; ++k)
      cells[static_cast<std::size_t>(k)] = cellAt(column + (across ? k : 0), row + (across ? 0 : k));
    b.equations.push_back(cells);
  }
  return b;
}

// Four crossing equations: 7 - 2 = 5 across the top, 5 + 4 = 9 down from its answer, 4 * 2 = 8
// across from there and 8 - 3 = 5 down. Tiles 0 to 3 show 7, 2, 4 and 8; 7 and 2 lie in the
// first equation alone, so they can change places without touching the others.
boards::Board fourEquations(int level, const std::string& setName) {
  return sketchBoard(level, setName,
                     {
                         "[7]0 -   [2]1 =   5    .    .    .    .",
                         ".    .   .    .   +    .    .    .    .",
                         ".    .   .    .   [4]2 *    2    =    [8]3",
                         ".    .   .    .   =    .    .    .    -",
                         ".    .   .    .   9    .    .    .    3",
                         ".    .   .    .   .    .    .    .    =",
                         "(2)  (0) (3)  (1) ()   .    .    .    5",
                     },
                     {{0, 0, true}, {4, 0, false}, {4, 2, true}, {8, 2, false}});
}

class EquationLevel : public ::testing::Test {
 protected:
  GameplayWorld w{Pack::Easy, {fourEquations(21, "Level_21"), fourEquations(22, "Level_22")}, 21};

  EquationLevelState& state(int level = 21) {
    return *w.controller().entity().get<rules::EquationStates>()->find(level);
  }
  // Puts tile i on slot place[i] (-1: back on its start tray cell), pointer up.
  void arrange(const std::vector<int>& place, int level = 21) {
    const auto& board = level == 21 ? fourEquations(21, "") : fourEquations(22, "");
    for (std::size_t i = 0; i < place.size(); ++i) {
      Entity& tile = w.tile(level, static_cast<int>(i));
      tile.setPosition(place[i] >= 0 ? w.slot(level, place[i]).position() : board.tileStart(i));
    }
  }
  bool complete() { return w.controller().LevelComplete; }
  // Tiles moved by hand while the pointer is held stay where they are put: contacts act only
  // once the pointer is up, as they do for a player's drag.
  void hold() {
    w.pressEmpty();
    w.step();
  }
  void release() {
    w.world.pointerUp();
    w.step();
  }
  const rules::LevelRow& row(int level = 21) { return *packs::packInfo(Pack::Easy).row(level); }
};

TEST_F(EquationLevel, StartsFromNothingAndIsNeverStored) {
  const EquationLevelState& s = state();
  EXPECT_EQ(s.equations.size(), 4u);
  EXPECT_EQ(s.Counter, 0);
  EXPECT_FALSE(s.CompAllEqu);
  // One frame has run: the fixed tiles are read, the empty slots hold nothing.
  EXPECT_EQ(s.equations[1].Value[0], 5);
  EXPECT_EQ(s.equations[1].Left, "+");
  EXPECT_FALSE(s.equations[1].Value[2]);
  EXPECT_FALSE(s.equations[1].CompEqu);
  w.world.prefs().forEachInt(
      [](const std::string& key, int) { EXPECT_TRUE(key == "EasyLevelNo") << key << " stored by the rule"; });
}

TEST_F(EquationLevel, CompletesOneCallAfterItsLastFlag) {
  arrange({0, 1, 2, 3});
  w.step();
  for (const auto& eq : state().equations) EXPECT_TRUE(eq.CompEqu);
  EXPECT_TRUE(state().CompAllEqu);
  EXPECT_EQ(state().Counter, 4);
  EXPECT_FALSE(complete());  // the flags turned true in this call; the next call reads them

  // Whatever happens in between: a tile taken off its slot and held does not stop it.
  w.tile(21, 3).setPosition(w.slot(21, 3).position() + Vec3(0.0f, 0.6f, 0.0f));
  w.world.pointerDown(Vec2(4.0f, 4.0f));
  w.step();
  EXPECT_TRUE(complete());
  EXPECT_EQ(w.prefInt("UnlockEasyLevel22"), 1);
  EXPECT_EQ(looks(w.tile(21, 3)), "M");
  EXPECT_FALSE(w.slot(21, 0).activeSelf());
}

TEST_F(EquationLevel, AFalseEquationWithEverySlotFilledDoesNotComplete) {
  arrange({1, 0, 2, 3});  // 2 - 7 = 5
  w.step(3);
  EXPECT_TRUE(state().CompAllEqu);
  EXPECT_FALSE(state().equations[0].CompEqu);
  EXPECT_EQ(state().equations[0].Result, -5);
  EXPECT_FALSE(complete());
}

// A flag once set must not outlive its arrangement: after 7 - 2 = 5 was right, 2 - 7 = 5 (a
// result below 1) is wrong, and the level cannot complete on it.
TEST_F(EquationLevel, AnEarlierRightArrangementDoesNotCarryOver) {
  arrange({0, 1, 2, -1});
  w.step();
  ASSERT_TRUE(state().equations[0].CompEqu);
  arrange({1, 0, 2, 3});
  w.step(3);
  EXPECT_FALSE(state().equations[0].CompEqu);
  EXPECT_FALSE(complete());
  arrange({0, 1, 2, 3});
  w.step(2);
  EXPECT_TRUE(complete());
}

// A tile lifted off its slot stays a placed tile until it rests on a tray cell; its cell must
// still read as empty once it has gone, so the level cannot complete with the tile lying loose.
TEST_F(EquationLevel, AnEmptiedCellHoldsNothing) {
  arrange({0, 1, 2, -1});
  w.step();
  hold();
  w.tile(21, 2).setPosition(cellAt(2, 4));  // lifted off its slot and let go on the board, on nothing
  w.tile(21, 3).setPosition(w.slot(21, 3).position());
  release();
  w.step(3);
  ASSERT_EQ(w.tile(21, 2).tag(), play::kTagStatic);
  ASSERT_TRUE(positionsEqual(w.tile(21, 2).position(), cellAt(2, 4)));
  EXPECT_TRUE(state().CompAllEqu);
  EXPECT_FALSE(state().equations[1].Value[2]);
  EXPECT_FALSE(state().equations[1].CompEqu);
  EXPECT_FALSE(state().equations[2].CompEqu);
  EXPECT_FALSE(complete());
}

// The scan reads what lies on a cell by position alone, held or not, loose or placed, in the
// order fixed tiles then movable tiles, each by index, the last writer winning; cells of two
// equations at one place both read.
TEST_F(EquationLevel, ScanOrderAndSharedCells) {
  hold();
  const Vec3 crossing = w.slot(21, 2).position();  // cell 2 of equation 2, cell 0 of equation 3
  w.tile(21, 0).setPosition(crossing);
  w.tile(21, 3).setPosition(crossing);
  w.step();
  EXPECT_EQ(state().equations[1].Value[2], 8);  // tile 3 after tile 0
  EXPECT_EQ(state().equations[2].Value[0], 8);

  w.tile(21, 0).setPosition(w.fixed(21, 2).position());  // over the fixed 5: read after it
  w.tile(21, 3).setPosition(cellAt(2, 4));
  w.step();
  EXPECT_EQ(state().equations[0].Value[4], 7);
  EXPECT_EQ(state().equations[1].Value[0], 7);
  EXPECT_FALSE(state().equations[1].Value[2]);  // emptied
}

TEST_F(EquationLevel, SignsAndNumbersOnTheWrongCells) {
  // A number on the "=" of equation 1 and nothing else moved: entry 3 takes it, no sign is there.
  w.fixed(21, 1).child(0).get<FaceText>()->text = "6";  // the "=" between 2 and 5
  w.step();
  EXPECT_EQ(state().equations[0].Value[3], 6);
  EXPECT_EQ(state().equations[0].Right, "");
  // A sign on a number cell leaves the cell without a number.
  w.fixed(21, 1).child(0).get<FaceText>()->text = "=";
  w.fixed(21, 2).child(0).get<FaceText>()->text = "+";  // the 5
  w.step();
  EXPECT_FALSE(state().equations[0].Value[4]);
  EXPECT_FALSE(state().equations[1].Value[0]);
  EXPECT_EQ(state().equations[0].Right, "=");
}

// A face the integer parse rejects ends the call at that tile: the count pass has run, the cells
// scanned before it are read, the rest keep what the last call left, and the check does not run.
TEST_F(EquationLevel, ABadFaceEndsTheCallWhereItStands) {
  arrange({0, 1, 2, -1});
  w.step();
  ASSERT_TRUE(state().equations[0].CompEqu);
  ASSERT_FALSE(state().equations[3].Value[0]);

  arrange({-1, -1, 2, 3});
  w.fixed(21, 5).child(0).get<FaceText>()->text = "1.5";  // the 2 on cell 2 of equation 3
  w.step();
  const EquationLevelState& s = state();
  EXPECT_EQ(s.Counter, 2);                // loose, loose, placed, placed
  EXPECT_FALSE(s.equations[0].Value[0]);  // cell 0 of every equation: read
  EXPECT_EQ(s.equations[3].Value[0], 8);
  EXPECT_FALSE(s.equations[0].Value[2]);  // cell 2 of equations 1 and 2: read
  EXPECT_FALSE(s.equations[2].Value[4]);  // cell 4: not reached, as the last call left it
  EXPECT_TRUE(s.equations[0].CompEqu);    // no check ran
  EXPECT_EQ(rules::runEquationRule(w.controller(), row(), state()), EquationCall::Stopped);

  w.fixed(21, 5).child(0).get<FaceText>()->text = " 2 ";  // white space around is fine
  EXPECT_EQ(rules::runEquationRule(w.controller(), row(), state()), EquationCall::Judged);
  EXPECT_FALSE(state().equations[0].CompEqu);
  EXPECT_EQ(state().equations[2].Value[2], 2);
}

TEST_F(EquationLevel, NextStartsTheNextLevelFromItsOwnState) {
  arrange({0, 1, 2, 3});
  w.step(2);
  ASSERT_TRUE(complete());
  w.stepSeconds(1.1f);
  w.click("NextButton/NEXT");
  EXPECT_EQ(w.prefInt("EasyLevelNo"), 22);
  w.step(3);
  EXPECT_FALSE(complete());
  EXPECT_FALSE(state(22).CompAllEqu);
  for (const auto& eq : state(22).equations) EXPECT_FALSE(eq.CompEqu);
  EXPECT_TRUE(state(21).CompAllEqu);  // left as it was, and read no more
  arrange({0, 1, 2, 3}, 22);
  w.step(2);
  EXPECT_TRUE(complete());
  EXPECT_EQ(w.prefInt("UnlockEasyLevel23"), 1);
}

TEST_F(EquationLevel, RetryStartsTheLevelAfresh) {
  arrange({-1, 1, 2, 3});
  w.step();
  ASSERT_TRUE(state().equations[1].CompEqu);
  ASSERT_EQ(state().Counter, 3);
  w.click("RETRY");
  w.step();
  const EquationLevelState& s = state();
  EXPECT_EQ(s.Counter, 0);
  EXPECT_FALSE(s.CompAllEqu);
  EXPECT_FALSE(s.equations[1].CompEqu);
  EXPECT_FALSE(s.equations[1].Value[2]);  // the tiles are back on the tray
  EXPECT_EQ(s.equations[0].Value[4], 5);
}

TEST_F(EquationLevel, DumpShowsWhatTheRuleSaw) {
  arrange({0, 1, -1, -1});
  w.step();
  std::ostringstream out, err;
  script::Interpreter interpreter(w.world, out, err);
  std::istringstream script("dump\n");
  ASSERT_EQ(interpreter.run(script, "dump.tess"), script::kExitOk) << err.str();
  const auto level = nlohmann::json::parse(out.str())["level"];
  const auto& eq = level["equations"];
  EXPECT_EQ(eq["level"], 21);
  EXPECT_EQ(eq["counter"], 0);
  EXPECT_EQ(eq["all_placed"], false);
  ASSERT_EQ(eq["equations"].size(), 4u);
  EXPECT_EQ(eq["equations"][0],
            nlohmann::json::parse(
                R"({"values":[7,null,2,null,5],"left":"-","right":"=","result":5,"holds":true})"));
  EXPECT_EQ(eq["equations"][1]["values"], nlohmann::json::parse("[5,null,null,null,9]"));
  EXPECT_EQ(eq["equations"][1]["holds"], false);
}

// The data of every equation row, as the design gives it: rule name, object set, K and the key
// its completion stores (Easy 30 stores its own key again).
TEST(EquationRows, NamesSetsAndKeys) {
  struct Expected {
    Pack pack;
    int level;
    std::string rule;
    std::string set;
    int k;
    std::string key;
  };
  std::vector<Expected> expected = {{Pack::Easy, 10, "LEVEL_10_10", "Level_10_10", 4, "UnlockEasyLevel11"}};
  for (int n = 21; n <= 30; ++n) {
    const std::string next = std::to_string(n == 30 ? 30 : n + 1);
    expected.push_back({Pack::Easy, n, "LEVEL_" + std::to_string(n), "Level_" + std::to_string(n), 4,
                        "UnlockEasyLevel" + next});
  }
  expected.push_back({Pack::Normal, 2, "LEVEL_2_2", "Level_2_2", 7, "UnlockNormalLevel3"});
  expected.push_back({Pack::Normal, 6, "LEVEL_6_6", "Level_6_6", 7, "UnlockNormalLevel7"});
  expected.push_back({Pack::Normal, 11, "LEVEL_11_11", "Level_11_11", 7, "UnlockNormalLevel12"});
  expected.push_back({Pack::Normal, 14, "LEVEL_14_14", "Level_14_14", 7, "UnlockNormalLevel15"});
  expected.push_back({Pack::Normal, 17, "LEVEL_17_17", "Level_17_17", 7, "UnlockNormalLevel18"});
  expected.push_back({Pack::Normal, 18, "LEVEL_18_18", "Level_18_18", 7, "UnlockNormalLevel19"});

  std::size_t equationRows = 0;
  for (Pack pack : {Pack::Easy, Pack::Normal})
    for (const rules::LevelRow& r : packs::packInfo(pack).rows)
      if (r.kind == rules::RuleKind::Equation) ++equationRows;
  EXPECT_EQ(equationRows, expected.size());
  for (const Expected& e : expected) {
    const rules::LevelRow* r = packs::packInfo(e.pack).row(e.level);
    ASSERT_TRUE(r) << e.rule;
    EXPECT_EQ(r->kind, rules::RuleKind::Equation) << e.rule;
    EXPECT_EQ(r->rule, e.rule);
    EXPECT_EQ(r->objectSet, e.set) << e.rule;
    EXPECT_EQ(r->equations, e.k) << e.rule;
    EXPECT_EQ(r->unlockKey, e.key) << e.rule;
  }
}

}  // namespace
}  // namespace tess::testing

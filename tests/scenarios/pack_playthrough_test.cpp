// Plays every board of a pack through the pointer: for every level, every movable tile is
// dragged from the tray onto its home slot in the order the tiles lie on the tray (not in index
// order), the level completes, stores its row's unlock key and NEXT moves on; after the pack's
// last level the level-select menu is requested. A level without a board (a pack still being
// designed) is skipped by storing the next board's level and loading the scene again.
//
// An equation level is first filled with two tiles on each other's slots, an arrangement that
// leaves an equation false: with every slot filled it must not complete. Then the two change
// places through the tray and it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>

#include "boards/board_check.h"
#include "content/game.h"
#include "engine/world.h"
#include "packs/packs.h"
#include "rules/core/equation.h"
#include "rules/core/tile_contract.h"
#include "script/interpreter.h"

namespace tess {
namespace {

// Whether every listed equation of the board is right with slot i showing faces[i].
bool allRight(const boards::Board& board, const std::vector<std::string>& faces) {
  auto faceAt = [&](const Vec3& at) -> std::string {
    for (const boards::BoardCell& f : board.fixed)
      if (positionsEqual(f.position, at)) return f.face;
    for (std::size_t i = 0; i < board.slots.size(); ++i)
      if (positionsEqual(board.slots[i].position, at)) return faces[i];
    return {};
  };
  for (const auto& cells : board.equations) {
    std::array<std::string, 5> eq;
    for (std::size_t k = 0; k < 5; ++k) eq[k] = faceAt(cells[k]);
    if (!rules::equationHolds(eq, 1)) return false;
  }
  return true;
}

// Two tiles that, on each other's slots, leave an equation false.
std::pair<std::size_t, std::size_t> falseSwap(const boards::Board& board) {
  std::vector<std::string> faces;
  for (const boards::BoardCell& slot : board.slots) faces.push_back(slot.face);
  for (std::size_t a = 0; a < faces.size(); ++a)
    for (std::size_t b = a + 1; b < faces.size(); ++b) {
      std::swap(faces[a], faces[b]);
      const bool right = allRight(board, faces);
      std::swap(faces[a], faces[b]);
      if (!right) return {a, b};
    }
  ADD_FAILURE() << "level " << board.level << ": every swap of two tiles is a solution";
  return {0, 0};
}

std::string playthroughScript(const packs::PackInfo& pack, const std::vector<boards::Board>& boards) {
  const std::string look = rules::kLookNames[pack.completionLook - 1];
  std::ostringstream s;
  int current = 0;
  for (const boards::Board& board : boards) {
    const int n = board.level;
    if (n != current + 1 || current == 0)
      s << "set-int " << pack.levelKey << " " << n << "\nload " << pack.gameplayScene << "\nframes 2\n";
    current = n;
    s << "# level " << n << "\n";
    s << "expect level.stored " << n << "\n";
    s << "expect level.complete false\n";
    std::vector<std::size_t> order(board.tileCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return board.startTray[a] < board.startTray[b]; });
    const bool equations = pack.row(n)->kind == rules::RuleKind::Equation;
    if (equations) {
      const auto [a, b] = falseSwap(board);
      for (std::size_t tile : order)
        s << "drag tile:" << tile << " slot:" << (tile == a ? b : tile == b ? a : tile) << "\n";
      s << "frames 2\n";
      s << "expect level.equations.all_placed true\n";
      s << "expect level.complete false\n";
      s << "drag tile:" << a << " tray:" << board.startTray[a] << "\n";
      s << "drag tile:" << b << " slot:" << b << "\n";
      s << "drag tile:" << a << " slot:" << a << "\n";
    } else {
      for (std::size_t tile : order) s << "drag tile:" << tile << " slot:" << tile << "\n";
    }
    s << "frames 2\n";
    s << "expect level.complete true\n";
    s << "expect prefs." << pack.row(n)->unlockKey << " 1\n";
    for (std::size_t tile = 0; tile < board.tileCount(); ++tile)
      s << "expect level.tiles." << tile << ".look \"" << look << "\"\n";
    s << "expect level.next_button false\n";
    s << "wait 1.05\n";
    s << "expect level.next_button true\n";
    s << "click NEXT\n";
  }
  s << "frames 1\n";
  if (current == pack.levelCount) {
    s << "expect scene \"" << pack.selectScene << "\"\n";
    s << "expect prefs." << pack.levelKey << " " << pack.levelCount << "\n";
  }
  return s.str();
}

class PackPlaythrough : public ::testing::TestWithParam<packs::Pack> {};

TEST_P(PackPlaythrough, EveryBoardCompletesThroughThePointer) {
  const packs::PackInfo& info = packs::packInfo(GetParam());
  const boards::CheckedPack pack = boards::loadCheckedPack(TESS_SOURCE_DIR "/data/" + info.boardFile);
  ASSERT_TRUE(pack.ok()) << pack.errors.front();
  if (!info.boardsInProgress) {
    ASSERT_EQ(static_cast<int>(pack.boards.size()), info.levelCount);
  }
  if (pack.boards.empty()) GTEST_SKIP() << "the " << info.name << " pack has no boards yet";

  engine::World world;
  content::registerGameScenes(world);
  std::istringstream script(playthroughScript(info, pack.boards));
  std::ostringstream out;
  std::ostringstream err;
  script::Interpreter interpreter(world, out, err);
  EXPECT_EQ(interpreter.run(script, info.name + " playthrough"), script::kExitOk) << err.str();
  EXPECT_EQ(world.prefs().getInt(info.row(pack.boards.back().level)->unlockKey), 1);
}

INSTANTIATE_TEST_SUITE_P(Packs, PackPlaythrough,
                         ::testing::Values(packs::Pack::Beginner, packs::Pack::Easy, packs::Pack::Normal),
                         [](const auto& param) { return packs::packInfo(param.param).name; });

}  // namespace
}  // namespace tess

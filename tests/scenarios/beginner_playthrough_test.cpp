// Plays the whole Beginner pack through the pointer: for every level, every movable tile is
// dragged from the tray onto its home slot in the order the tiles lie on the tray (not in index
// order), the level completes, unlocks the next one and NEXT moves on; after the last level the
// level-select menu is requested.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>

#include "content/board_check.h"
#include "content/game.h"
#include "engine/world.h"
#include "script/interpreter.h"

namespace tess {
namespace {

std::string playthroughScript(const std::vector<content::Board>& boards) {
  std::ostringstream s;
  s << "set-int BeginnerLevelNo 1\nload Beginner\nframes 2\n";
  for (const content::Board& board : boards) {
    const int n = board.level;
    s << "# level " << n << "\n";
    s << "expect level.stored " << n << "\n";
    s << "expect level.complete false\n";
    std::vector<std::size_t> order(board.tileCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return board.startTray[a] < board.startTray[b]; });
    for (std::size_t tile : order) s << "drag tile:" << tile << " slot:" << tile << "\n";
    s << "frames 2\n";
    s << "expect level.complete true\n";
    s << "expect prefs.UnlockBeginnerLevel" << std::min(n + 1, 30) << " 1\n";
    for (std::size_t tile = 0; tile < board.tileCount(); ++tile)
      s << "expect level.tiles." << tile << ".look \"RightLook\"\n";
    s << "expect level.next_button false\n";
    s << "wait 1.05\n";
    s << "expect level.next_button true\n";
    s << "click NEXT\n";
  }
  s << "frames 1\n";
  s << "expect scene \"BeginnerPack\"\n";
  s << "expect prefs.BeginnerLevelNo 30\n";
  return s.str();
}

TEST(BeginnerPlaythrough, EveryLevelCompletesThroughThePointer) {
  const content::CheckedPack pack = content::loadCheckedPack(TESS_SOURCE_DIR "/data/boards/beginner.txt");
  ASSERT_TRUE(pack.ok());
  ASSERT_EQ(pack.boards.size(), 30u);

  engine::World world;
  content::registerGameScenes(world);
  std::istringstream script(playthroughScript(pack.boards));
  std::ostringstream out;
  std::ostringstream err;
  script::Interpreter interpreter(world, out, err);
  EXPECT_EQ(interpreter.run(script, "beginner playthrough"), script::kExitOk) << err.str();
  EXPECT_EQ(world.prefs().getInt("UnlockBeginnerLevel30"), 1);
}

}  // namespace
}  // namespace tess

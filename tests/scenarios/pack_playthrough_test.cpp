// Plays every board of a pack through the pointer (playthrough_script.h says how).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "boards/board_check.h"
#include "content/game.h"
#include "engine/world.h"
#include "packs/packs.h"
#include "playthrough_script.h"
#include "script/interpreter.h"

namespace tess {
namespace {

class PackPlaythrough : public ::testing::TestWithParam<packs::Pack> {};

TEST_P(PackPlaythrough, EveryBoardCompletesThroughThePointer) {
  const packs::PackInfo& info = packs::packInfo(GetParam());
  const boards::CheckedPack pack = boards::loadCheckedPack(TESS_SOURCE_DIR "/data/" + info.boardFile);
  ASSERT_TRUE(pack.ok()) << pack.errors.front();
  // A finished pack must have a board for each level. The script steps over a gap by storing the
  // next board's level, so without this check a forgotten board would still pass.
  if (!info.boardsInProgress) {
    ASSERT_EQ(static_cast<int>(pack.boards.size()), info.levelCount);
  }
  // Has to come before the last line, which calls back() on the boards.
  if (pack.boards.empty()) GTEST_SKIP() << "the " << info.name << " pack has no boards yet";

  engine::World world;
  content::registerGameScenes(world);
  std::istringstream script(testing::packPlaythroughScript(info, pack.boards));
  std::ostringstream out;
  std::ostringstream err;
  script::Interpreter interpreter(world, out, err);
  EXPECT_EQ(interpreter.run(script, info.name + " playthrough"), script::kExitOk) << err.str();
  // Looks past the script's own expectations and reads the last level's key from the world's
  // prefs, so the unlock is known to be stored there.
  EXPECT_EQ(world.prefs().getInt(info.row(pack.boards.back().level)->unlockKey), 1);
}

INSTANTIATE_TEST_SUITE_P(Packs, PackPlaythrough,
                         ::testing::Values(packs::Pack::Beginner, packs::Pack::Easy, packs::Pack::Normal),
                         [](const auto& param) { return packs::packInfo(param.param).name; });

// A pack's last two levels through the pointer. NEXT on the one before stays in the pack and the
// last level's rule judges its board; NEXT on the last leaves for the level select, and the board
// it leaves is not judged again on the way out: one clap per level, and the store holds the
// stored level and unlock keys exactly as the two completions wrote them.
class PackEnd : public ::testing::TestWithParam<packs::Pack> {};

TEST_P(PackEnd, TheLastLevelCompletesOnceAndNextLeavesForTheLevelSelect) {
  const packs::PackInfo& info = packs::packInfo(GetParam());
  const boards::CheckedPack pack = boards::loadCheckedPack(TESS_SOURCE_DIR "/data/" + info.boardFile);
  ASSERT_TRUE(pack.ok()) << pack.errors.front();
  const int last = info.levelCount;
  ASSERT_EQ(pack.boards.back().level, last);
  const boards::Board& before = pack.boards[pack.boards.size() - 2];
  ASSERT_EQ(before.level, last - 1);

  // The level select writes the first level's key when it opens.
  std::map<std::string, int> stored{{info.levelKey, last}, {info.unlockKey(1), 1}};
  for (int n : {last - 1, last}) stored[info.row(n)->unlockKey] = 1;
  std::string prefs;
  for (const auto& [key, value] : stored)
    prefs += (prefs.empty() ? "{" : ",") + ("\"" + key + "\":" + std::to_string(value));

  std::ostringstream s;
  s << "set-int " << info.levelKey << " " << last - 1 << "\nload " << info.gameplayScene << "\nframes 2\n";
  testing::playLevel(s, info, before);
  s << "frames 1\nexpect scene \"" << info.gameplayScene << "\"\nexpect sounds.clap 1\n";
  testing::playLevel(s, info, pack.boards.back());
  s << "frames 1\nexpect scene \"" << info.selectScene << "\"\nexpect sounds.clap 2\n";
  s << "expect prefs " << prefs << "}\n";

  engine::World world;
  content::registerGameScenes(world);
  std::istringstream script(s.str());
  std::ostringstream out;
  std::ostringstream err;
  script::Interpreter interpreter(world, out, err);
  EXPECT_EQ(interpreter.run(script, info.name + " end"), script::kExitOk) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Packs, PackEnd,
                         ::testing::Values(packs::Pack::Beginner, packs::Pack::Easy, packs::Pack::Normal),
                         [](const auto& param) { return packs::packInfo(param.param).name; });

}  // namespace
}  // namespace tess

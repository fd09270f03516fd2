// The game refuses to start on a board that fails its checks, and says where and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "boards/board_check.h"
#include "content/game.h"
#include "engine/world.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

TEST(Startup, RefusesABrokenBoardNamingFileLineAndLevel) {
  // The process id in the name keeps test processes running side by side out of each other's
  // directory.
  const fs::path data = fs::temp_directory_path() / ("tessarin-startup-" + std::to_string(::getpid()));
  fs::create_directories(data / "boards");
  fs::copy_file(TESS_SOURCE_DIR "/data/settings.json", data / "settings.json",
                fs::copy_options::overwrite_existing);
  // Level 1 with its equation false: 2 + 1 = 4.
  std::ofstream(data / "boards" / "beginner.txt") << "pack beginner\n\n"
                                                     "level 1 Level_1\n"
                                                     ".  .  .  .  .  .     .  .  .  .  .\n"
                                                     ".  .  .  .  .  .     .  .  .  .  .\n"
                                                     ".  .  .  2  +  [1]0  =  4  .  .  .\n"
                                                     ".  .  .  .  .  .     .  .  .  .  .\n"
                                                     ".  .  .  .  .  .     .  .  .  .  .\n"
                                                     ".  .  .  .  .  (0)   .  .  .  .  .\n";
  ::setenv("TESSARIN_DATA", data.c_str(), 1);
  // TESSARIN_DATA is already set here, so the registration below reads the temporary directory and
  // meets the false equation instead of the shipped boards.
  engine::World world;
  try {
    content::registerGameScenes(world);
    ADD_FAILURE() << "a broken board was accepted";
  } catch (const std::runtime_error& e) {
    const std::string why = e.what();
    EXPECT_NE(why.find("beginner.txt:3: level 1:"), std::string::npos) << why;
  }
  ::unsetenv("TESSARIN_DATA");
  fs::remove_all(data);
}

// The fairness search belongs to the tests and the board tool: a board with a second solution
// (level 2 as 1 + 2 = 3 with both numbers on slots) still starts, and the full proof rejects it.
TEST(Startup, StartsWithoutProvingFairnessWhichTheFullProofStillDoes) {
  const fs::path data = fs::temp_directory_path() / ("tessarin-fairness-" + std::to_string(::getpid()));
  fs::create_directories(data);
  fs::copy(TESS_SOURCE_DIR "/data", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ifstream in(TESS_SOURCE_DIR "/data/boards/beginner.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string fair = ".  .  .  [2]0  +    1  =    [3]1  .  .  .";
  // Must match the shipped file character for character, spaces included. If that level is
  // redrawn, the assertion below stops the test before it runs on an unchanged board.
  const std::size_t at = text.find(fair);
  ASSERT_NE(at, std::string::npos);
  // With 1 and 2 on the slots and 3 fixed, 2 + 1 = 3 holds as well as 1 + 2 = 3, which gives the
  // second solution.
  text.replace(at, fair.size(), ".  .  .  [1]0  +    [2]1  =    3  .  .  .");
  std::ofstream(data / "boards" / "beginner.txt") << text;

  ::setenv("TESSARIN_DATA", data.c_str(), 1);
  engine::World world;
  EXPECT_NO_THROW(content::registerGameScenes(world));
  ::unsetenv("TESSARIN_DATA");
  // No proof level is passed, so the loader makes its full check. The errors stay in the result,
  // so the directory can go before they are looked at.
  const boards::CheckedPack full = boards::loadCheckedPack((data / "boards" / "beginner.txt").string());
  fs::remove_all(data);
  // Exactly one error: the edit breaks nothing but fairness, and the pack's other boards pass the
  // same proof.
  ASSERT_EQ(full.errors.size(), 1u);
  EXPECT_NE(full.errors[0].find("level 2: the puzzle has a second solution"), std::string::npos)
      << full.errors[0];
}

// Unlike a false equation, an unreadable settings file does not stop the start: registration
// returns normally and only writes to stderr.
TEST(Startup, ABadSettingsFileIsReportedOnceInOneLine) {
  const fs::path data = fs::temp_directory_path() / ("tessarin-settings-" + std::to_string(::getpid()));
  fs::create_directories(data);
  fs::copy(TESS_SOURCE_DIR "/data/boards", data / "boards",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(data / "settings.json") << "{ not json";
  ::setenv("TESSARIN_DATA", data.c_str(), 1);
  engine::World world;
  ::testing::internal::CaptureStderr();
  // Only the registration runs under the capture, so the count of lines below is the count of what
  // it printed.
  content::registerGameScenes(world);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TESSARIN_DATA");
  fs::remove_all(data);
  EXPECT_NE(said.find("settings.json: not valid JSON"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // The first and last positions agree only while the word occurs no more than once.
  EXPECT_EQ(said.find("default"), said.rfind("default")) << "the fallback is named twice: " << said;
}

}  // namespace
}  // namespace tess

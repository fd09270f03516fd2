// The game refuses to start on a board that fails its checks, and says where and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "content/game.h"
#include "engine/world.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

TEST(Startup, RefusesABrokenBoardNamingFileLineAndLevel) {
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

}  // namespace
}  // namespace tess

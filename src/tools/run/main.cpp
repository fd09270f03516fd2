// tessarin-run [--fixtures] [SCRIPT]: plays a script against a headless world (docs/runner.md).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "content/game.h"
#include "engine/world.h"
#include "run/fixtures.h"
#include "script/interpreter.h"

namespace {

constexpr const char* kUsage =
    "usage: tessarin-run [--fixtures] [SCRIPT]\n"
    "  Runs SCRIPT (standard input when absent) against a headless world; no scene is loaded\n"
    "  until the script says `load SCENE`.\n"
    "  --fixtures  use the runner's own fixture scenes instead of the game's\n"
    "Exit status: 0 ok, 1 a check failed, 2 the script is wrong.\n";

}  // namespace

// The whole command line is read before a world exists, so a wrong one exits with kExitError and
// registers no scenes. Arguments are judged left to right and the first decisive one ends the run:
// "--help" after an unknown option is never reached.
int main(int argc, char** argv) {
  bool fixtures = false;
  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fixtures") == 0) {
      fixtures = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::cerr << "tessarin-run: unknown option '" << argv[i] << "'\n" << kUsage;
      return tess::script::kExitError;
    } else if (scriptPath) {
      std::cerr << "tessarin-run: only one script may be given\n" << kUsage;
      return tess::script::kExitError;
    } else {
      // A lone "-" also lands here, since its second character is the terminator and the option
      // test above lets it through; further down it selects standard input.
      scriptPath = argv[i];
    }
  }

  tess::engine::World world;
  world.setScreenSize(1280, 720);
  if (fixtures) {
    tess::run::registerFixtureScenes(world);
  } else {
    try {
      tess::content::registerGameScenes(world);
    } catch (const std::exception& e) {
      std::cerr << "tessarin-run: " << e.what() << "\n";
      return tess::script::kExitError;
    }
  }

  // Declared after the world, so it is destroyed before the world it was given.
  tess::script::Interpreter interpreter(world, std::cout, std::cerr);
  if (!scriptPath || std::strcmp(scriptPath, "-") == 0) return interpreter.run(std::cin, "<stdin>");
  std::ifstream in(scriptPath);
  // A directory opens as an empty stream; it must not pass for an empty script that ran fine.
  std::error_code ec;
  // The error_code overload keeps is_directory from throwing; if the query itself fails it yields
  // false and the opened stream is run.
  if (!in || std::filesystem::is_directory(scriptPath, ec)) {
    std::cerr << "tessarin-run: cannot open script '" << scriptPath << "'\n";
    return tess::script::kExitError;
  }
  return interpreter.run(in, scriptPath);
}

// A script for the headless runner or the desktop's --script: parsed as a run would parse it
// (nothing runs, so no input can write files or spin for ever); it must parse or be a script
// error, never crash or throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/world.h"
#include "script/interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess;
  static engine::World* world = [] {
    auto* w = new engine::World;  // lives for the run: building a world per input costs more than a parse
    for (const char* scene : {"Intro", "MainMenu", "Beginner", "BeginnerPack", "FixtureBoard"})
      w->registerScene(scene, [](Engine&) {});
    return w;
  }();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  script::Interpreter interpreter(*world, out, err);
  const int code = interpreter.check(in, "fuzz.tess");
  if (code != script::kExitOk && code != script::kExitError) std::abort();
  if (code == script::kExitError && err.str().rfind("fuzz.tess", 0) != 0) std::abort();  // names no place
  return 0;
}

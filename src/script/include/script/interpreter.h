#pragma once
// Drives an engine::World from a text script, one command per line (docs/runner.md has the
// language). The headless runner `tessarin-run` and the desktop game's `--script FILE` both use it.
//
//   engine::World world;
//   content::registerGameScenes(world);          // the caller registers scenes and sets prefs
//   script::Interpreter interp(world, std::cout, std::cerr);
//   std::ifstream in(path);
//   return interp.run(in, path);                  // 0 ok, 1 expectation failed, 2 script error
//
// The whole script is parsed before anything runs, so a syntax error or an unknown scene stops
// it before its first frame; a runtime error (an unknown entity, an inactive button) stops it at
// that line. Either way the message names the source and the line, and nothing after it runs.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace tess::engine {
class World;
}

namespace tess::script {

// Exit codes of run().
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // an `expect` did not hold, or a dragged tile never settled
inline constexpr int kExitError = 2;    // the script is wrong: parse error, unknown scene or entity
inline constexpr int kExitStopped = 3;  // requestStop() ended the run early

struct Hooks {
  // Called after every World::step the script causes: the desktop renders and pumps events here.
  std::function<void()> afterStep;
  // Replaces World::setScreenSize for `screen W H` (the desktop resizes its window instead).
  std::function<void(int width, int height)> setScreen;
};

class Interpreter {
 public:
  explicit Interpreter(engine::World& world, std::ostream& out, std::ostream& err, Hooks hooks = {});
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Runs the script; `sourceName` prefixes every message ("play.tess:12: ...").
  int run(std::istream& script, const std::string& sourceName);
  // Parses the script as run() would and runs nothing: kExitOk or kExitError with its message.
  int check(std::istream& script, const std::string& sourceName);

  // Ends the run after the current frame (from a hook: the window was closed).
  void requestStop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tess::script

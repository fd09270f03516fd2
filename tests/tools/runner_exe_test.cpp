// The executable end to end: arguments, standard input, output streams and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "script/interpreter.h"

namespace tess::script {
namespace {

namespace fs = std::filesystem;

// A code of -1 means no normal exit was seen; real exit codes lie in 0 to 255, so it matches none
// of them.
struct ExeRun {
  int code = -1;
  std::string out;
  std::string err;
};

// A file that can't be opened yields an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opens the pipe for writing now and then, which releases a reader waiting in a blocking open:
// should a data reader wait on a pipe again, the test sees what it read instead of hanging.
class PipeReleaser {
 public:
  explicit PipeReleaser(fs::path pipe)
      : thread_([this, pipe = std::move(pipe)] {
          while (!done_) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // no reader: ENXIO
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~PipeReleaser() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class RunnerExe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // reuse the name in turn, so TearDown has to empty it for the next.
    dir_ = fs::temp_directory_path() / ("tess-runner-exe-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // child process reads it.
    std::ofstream(p) << text;
    return p;
  }

  // `args` are fixed strings of these tests; paths are quoted.
  ExeRun run(const std::string& args, const std::string& stdinText = "") {
    // The input file is written even for empty text, so the program meets end of file instead of
    // waiting on a terminal. A second run in the same test overwrites all three files.
    const fs::path in = write("stdin.txt", stdinText), out = dir_ / "out.txt", err = dir_ / "err.txt";
    // Single quotes let the shell accept spaces in paths; a path must not itself contain a single
    // quote.
    const std::string command = "'" + std::string(TESS_RUN_EXE) + "' " + args + " <'" + in.string() + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ExeRun r;
    // std::system returns a wait status, not the exit code, so it must be unpacked before
    // comparing.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  fs::path dir_;
};

TEST_F(RunnerExe, RunsTheDragScriptFromTheSourceTree) {
  const ExeRun r =
      run("--fixtures '" + std::string(TESS_SOURCE_DIR) + "/tests/tools/scripts/drag_onto_slot.tess'");
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(RunnerExe, ReadsStandardInputWithoutAScriptAndDumpsToStandardOutput) {
  const ExeRun r = run("--fixtures", "load FixtureMenu\ndump\n");
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(r.out.rfind("{", 0), 0u);
  EXPECT_NE(r.out.find("\"scene\":\"FixtureMenu\""), std::string::npos) << r.out;
  // One newline in total means the whole dump sits on a single line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(RunnerExe, ExitCodesSayWhatWentWrong) {
  struct Case {
    const char* script;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"load FixtureBoard\nexpect scene \"Other\"\n", kExitFailed,
       "bad.tess:2: expect scene: expected \"Other\""},
      {"load FixtureBoard\nteleport\ndump\n", kExitError, "bad.tess:2: error: unknown command 'teleport'"},
      {"load Nowhere\n", kExitError, "bad.tess:1: error: unknown scene 'Nowhere'"},
      {"load FixtureBoard\ndrag Board/Ghost Board/Slot_0\ndump\n", kExitError,
       "bad.tess:2: error: no entity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path script = write("bad.tess", c.script);
    const ExeRun r = run("--fixtures '" + script.string() + "'");
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // nothing after the error ran
  }
}

TEST_F(RunnerExe, RejectsBadArguments) {
  EXPECT_EQ(run("--fixtures --bogus").code, kExitError);
  EXPECT_EQ(run("--fixtures a.tess b.tess").code, kExitError);
  // Nothing creates absent.tess, and the fixture directory is fresh for each test, so the path is
  // sure to be missing.
  const ExeRun missing = run("--fixtures '" + (dir_ / "absent.tess").string() + "'");
  EXPECT_EQ(missing.code, kExitError);
  EXPECT_NE(missing.err.find("cannot open script"), std::string::npos);
  const ExeRun folder = run("--fixtures '" + dir_.string() + "'");  // opens, reads as empty
  EXPECT_EQ(folder.code, kExitError);
  EXPECT_NE(folder.err.find("cannot open script"), std::string::npos);
}

// The game's data files are read before the script: a folder or a pipe in place of one is
// refused at once, with the same message and exit as a missing file (the settings fall back to
// their defaults, a board file stops the start).
TEST_F(RunnerExe, ADataFileThatIsNotARegularFileIsRefusedAsAMissingOneIs) {
  const fs::path data = dir_ / "data";
  fs::copy(TESS_SOURCE_DIR "/data", data, fs::copy_options::recursive);
  const std::pair<const char*, int> files[] = {
      {"settings.json", kExitOk}, {"boards/beginner.txt", kExitError}, {"boards/normal.txt", kExitError}};
  const std::pair<const char*, std::function<void(const fs::path&)>> standIns[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p; }},
  };
  ::setenv("TESSARIN_DATA", data.c_str(), 1);
  for (const auto& [name, code] : files) {
    SCOPED_TRACE(name);
    const fs::path file = data / name, kept = dir_ / "kept";
    fs::rename(file, kept);
    const ExeRun missing = run("");
    EXPECT_EQ(missing.code, code) << missing.err;
    EXPECT_NE(missing.err.find(file.string() + ": cannot be read"), std::string::npos) << missing.err;
    for (const auto& [what, place] : standIns) {
      SCOPED_TRACE(what);
      place(file);
      ExeRun refused;
      {
        PipeReleaser releaser(file);
        refused = run("");
      }
      fs::remove(file);
      EXPECT_EQ(refused.code, missing.code);
      EXPECT_EQ(refused.err, missing.err);
    }
    fs::rename(kept, file);
  }
  ::unsetenv("TESSARIN_DATA");
}

}  // namespace
}  // namespace tess::script

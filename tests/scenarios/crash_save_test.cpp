// Saving survives SIGKILL. A headless game (the real scenes, the main menu running) changes its
// store every frame and is killed at seeded random moments; each next start must read a whole
// store holding everything flushed before the kill, and leave no temporary file behind.
// TESS_CRASH_KILLS and TESS_CRASH_SEED make a longer or a different run (docs/hardening.md).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "content/game.h"
#include "engine/prefs_store.h"
#include "engine/world.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::string_view kPrefix = "Crash.";

// What frame n writes: a counter, one of a rotating set of keys (so the file changes size) and a
// float. The store after frame m is therefore a function of m alone.
void writeFrame(Prefs& prefs, int n) {
  prefs.setInt("Crash.Frame", n);
  prefs.setInt("Crash.Slot" + std::to_string(n % 37), n);
  prefs.setFloat("Crash.Volume", static_cast<float>(n % 101) / 100.0f);
}

engine::MemoryPrefs storeAfter(int frame) {
  engine::MemoryPrefs prefs;
  for (int n = 0; n <= frame; ++n) writeFrame(prefs, n);
  return prefs;
}

int envOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

bool readInt(int fd, int& value) {
  return ::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

void report(int fd, int value) {
  if (::write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(4);
}

// The child: start the game on the store, report the stored frame, then play frames for ever,
// reporting each frame once the World's end-of-frame flush has made it durable.
[[noreturn]] void playUntilKilled(engine::World& world, const fs::path& store, int fd) {
  world.setPrefs(std::make_unique<engine::FilePrefs>(store));
  int n = world.prefs().hasInt("Crash.Frame") ? world.prefs().getInt("Crash.Frame") : -1;
  report(fd, n);
  world.loadScene("MainMenu");
  for (int frames = 0; frames < 1'000'000; ++frames) {
    writeFrame(world.prefs(), ++n);
    world.step(kFrame);
    if (world.prefsStore().dirty()) ::_exit(3);  // a flush failed: the parent reports it
    report(fd, n);
  }
  ::_exit(0);
}

// What is beside the store but the store and its lock, which stays for the next game to take.
std::vector<std::string> strays(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "prefs.json" && name != "prefs.json.lock") out.push_back(name);
  }
  return out;
}

TEST(CrashWhileSaving, EveryStartReadsAWholeStoreWithEverythingFlushed) {
  const int kills = envOr("TESS_CRASH_KILLS", 300);
  const unsigned seed = static_cast<unsigned>(envOr("TESS_CRASH_SEED", 1));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 20'000);

  std::string tmpl = (fs::temp_directory_path() / "tess-crash-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path store = dir / "prefs.json";

  // Built once; every child starts from a copy of it, so a kill costs little more than a start.
  engine::World world;
  content::registerGameScenes(world);

  int flushed = -1;  // the last frame the children reported durable
  int leftTemporaries = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      playUntilKilled(world, store, fds[1]);
    }
    ::close(fds[1]);
    int stored = 0;
    ASSERT_TRUE(readInt(fds[0], stored)) << "the child died before reading its store";
    ASSERT_GE(stored, flushed) << "the start lost flushed frames";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);
    for (int n = 0; readInt(fds[0], n);) flushed = n;
    ::close(fds[0]);
    if (!strays(dir).empty()) ++leftTemporaries;

    // The next start: silent (nothing set aside or dropped), at a frame no older than the last
    // flushed one and at most the one being written when the kill came, holding exactly that
    // frame's values, and with the crash's temporaries gone.
    ::testing::internal::CaptureStderr();
    engine::FilePrefs next(store);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(next.writable());
    const int frame = next.hasInt("Crash.Frame") ? next.getInt("Crash.Frame") : -1;
    EXPECT_GE(frame, flushed);
    EXPECT_LE(frame, flushed + 1);
    const engine::MemoryPrefs expected = storeAfter(frame);
    next.forEachInt([&](const std::string& key, int value) {
      if (key.starts_with(kPrefix)) {
        EXPECT_TRUE(expected.hasInt(key) && expected.getInt(key) == value) << key;
      }
    });
    expected.forEachInt(
        [&](const std::string& key, int value) { EXPECT_EQ(next.getInt(key), value) << key; });
    EXPECT_EQ(next.getFloat("Crash.Volume"), expected.getFloat("Crash.Volume"));
    EXPECT_EQ(strays(dir), std::vector<std::string>{});
    if (::testing::Test::HasFailure()) break;
    flushed = frame;
  }
  std::cout << kills << " kills, the last at frame " << flushed << "; " << leftTemporaries
            << " left a temporary file for the next start to remove\n";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tess

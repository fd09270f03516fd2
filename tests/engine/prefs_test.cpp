// The preferences stores: memory semantics, the JSON file and its crash and corruption safety.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/prefs_store.h"
#include "engine/world.h"
#include "probe.h"

namespace tess::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reads in binary so that comparisons cover the exact bytes. A file that is missing or cannot be
// opened gives an empty string, the same as an empty file, so tests that care about the difference
// check existence separately.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. It makes no folders and reports no failure, so the parent
// folder must exist before the call.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// What the file holds, read without taking the store from a FilePrefs that holds it.
PrefsText stored(const fs::path& p) {
  return parsePrefsText(slurp(p));
}

// Follows symlinks and gives 0 when the path cannot be examined, so a caller should know that the
// file exists before comparing two results.
ino_t inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives each test a private folder, removed afterwards. Only the root of it is created: the "data"
// folder above the store is left out on purpose for the tests that start from nothing, and a test
// that plants something at the path has to create it first.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's in place, which is why the template is a
    // mutable string and not a literal.
    std::string tmpl = (fs::temp_directory_path() / "tess-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / "data" / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Throws when the store's folder does not exist, so call it only once something has created that
  // folder. The order of the result is whatever the file system gives.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
      if (e.path().filename().string().starts_with("prefs.json.corrupt-")) out.push_back(e.path());
    return out;
  }
  fs::path dir;
  fs::path file;
};

TEST(MemoryPrefsTest, AbsentReadsZeroAndKindsAreSeparate) {
  MemoryPrefs p;
  EXPECT_EQ(p.getInt("Music"), 0);
  EXPECT_EQ(p.getFloat("Music"), 0.0f);
  EXPECT_FALSE(p.hasInt("Music"));
  // The same key may exist as an int and as a float at once. Storing 0.5 as a float must leave the
  // int absent, and the later int 3 must leave the float at 0.5.
  p.setFloat("Music", 0.5f);
  EXPECT_FALSE(p.hasInt("Music"));
  EXPECT_EQ(p.getInt("Music"), 0);
  p.setInt("Music", 3);
  EXPECT_EQ(p.getFloat("Music"), 0.5f);
  EXPECT_EQ(p.getInt("Music"), 3);
}

TEST(MemoryPrefsTest, OnlyRealChangesMakeItDirty) {
  MemoryPrefs p;
  EXPECT_FALSE(p.dirty());
  p.setInt("A", 1);
  EXPECT_TRUE(p.dirty());
  // Flushing clears the dirty mark even for a store with no file behind it, so the next check sees
  // only what was set after this point.
  p.flush();
  p.setInt("A", 1);
  p.setFloat("F", 0.0f);
  EXPECT_TRUE(p.dirty());  // a new key is a change even at 0
  p.flush();
  p.setFloat("F", 0.0f);
  EXPECT_FALSE(p.dirty());
  // 0.0f == -0.0f is true, so a store that compared values with == would miss this change and lose
  // the sign. The expectation holds only if the comparison looks at the bits.
  p.setFloat("F", -0.0f);
  EXPECT_TRUE(p.dirty());
}

TEST_F(TempDir, ValuesRoundTripExactly) {
  // Values that a careless text format loses: 1/3 needs enough digits to come back bit for bit,
  // the smallest denormal may be flushed to 0, and -0.0 may drop its sign. Infinity and NaN have
  // no number form in JSON at all, so the store has to represent them some other way.
  const std::vector<float> floats = {
      0.1f,  1.0f / 3.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
      -0.0f, 0.75f,       std::numeric_limits<float>::infinity(),   std::nanf("")};
  {
    // The inner scope ends p before q opens the same file, so q reads what is on disk and is not a
    // second user of a held store.
    FilePrefs p(file);
    for (std::size_t i = 0; i < floats.size(); ++i) p.setFloat("f" + std::to_string(i), floats[i]);
    p.setInt("min", INT_MIN);
    p.setInt("max", INT_MAX);
    p.setInt("UnlockBeginnerLevel2", 1);
    p.flush();
    EXPECT_FALSE(p.dirty());
  }
  FilePrefs q(file);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float got = q.getFloat("f" + std::to_string(i));
    // NaN is unequal even to itself, so it is only checked for being NaN. The others are compared
    // by their bits, because == would accept 0.0 in place of -0.0.
    if (std::isnan(floats[i]))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i])) << i;
  }
  EXPECT_EQ(q.getInt("min"), INT_MIN);
  EXPECT_EQ(q.getInt("max"), INT_MAX);
  EXPECT_EQ(q.getInt("UnlockBeginnerLevel2"), 1);
  EXPECT_FALSE(q.hasFloat("min"));
  EXPECT_FALSE(q.dirty());
  EXPECT_TRUE(setAside().empty());
}

TEST_F(TempDir, WritesOnlyWhenSomethingChanged) {
  FilePrefs p(file);
  p.flush();
  EXPECT_FALSE(fs::exists(file));  // nothing to save yet: no file, no folder
  p.setInt("FirstTime", 1);
  p.flush();
  ASSERT_TRUE(fs::exists(file));
  const ino_t before = inode(file);
  p.setInt("FirstTime", 1);
  p.flush();
  EXPECT_EQ(inode(file), before);  // every write renames a new file in, so the inode tells
  p.setInt("FirstTime", 2);
  p.flush();
  // The old file still occupied its inode while the new one was being written beside it, so the
  // two numbers cannot coincide by reuse.
  EXPECT_NE(inode(file), before);
}

TEST_F(TempDir, ACrashMidWriteLeavesTheOldFileWhole) {
  {
    FilePrefs p(file);
    p.setInt("EasyLevelNo", 4);
    p.flush();
  }
  const std::string old = slurp(file);
  // The block runs in a child process, so the crash does not end the test run. _exit skips
  // destructors and buffered output, as a sudden death would. Exit code 7 also proves that the
  // hook was reached: a save that skipped it would return from the block and fail the test. The
  // 200 extra keys make the new content much longer than the old.
  EXPECT_EXIT(
      {
        FilePrefs p(file);
        p.setWriteHook([] { ::_exit(7); });  // dies with half of the new content written
        p.setInt("EasyLevelNo", 5);
        for (int i = 0; i < 200; ++i) p.setInt("UnlockEasyLevel" + std::to_string(i), 1);
        p.flush();
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(slurp(file), old);
  // This start follows a crash, yet it must find level 4 and set nothing aside, since the
  // interrupted save only touched its own temporary.
  FilePrefs q(file);
  EXPECT_EQ(q.getInt("EasyLevelNo"), 4);
  EXPECT_TRUE(setAside().empty());
}

class CorruptFile : public TempDir, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptFile, IsSetAsideOnceAndNeverOverwritten) {
  fs::create_directories(file.parent_path());
  const std::string bad = GetParam();
  // For the "" case this leaves a file of zero bytes, which must be set aside like a torn one. A
  // missing file, from which ValuesRoundTripExactly starts, is a plain first start and leaves
  // nothing aside.
  spit(file, bad);
  ::testing::internal::CaptureStderr();
  // The constructor does the loading and prints the message, so the capture surrounds just this
  // line.
  FilePrefs p(file);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr("corrupt-"));
  EXPECT_EQ(p.getInt("BeginnerLevelNo"), 0);
  EXPECT_FALSE(p.hasInt("BeginnerLevelNo"));

  const auto aside = setAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(slurp(aside[0]), bad);
  p.setInt("BeginnerLevelNo", 2);
  p.flush();
  // The save after a corrupt start writes a fresh store at the old path, and the player's damaged
  // bytes must survive that save too.
  EXPECT_EQ(slurp(aside[0]), bad);
  EXPECT_EQ(stored(file).ints["BeginnerLevelNo"], 2);
}

// Some of these are sound JSON and still refused whole: an array instead of an object, and version
// 2. The long version number is 2^64 + 1, which wraps to 1 in 64 unsigned bits, so a reader that
// truncated it would accept the file as version 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CorruptFile,
    ::testing::Values(
        "{\"format\": \"tessarin-prefs\", \"version\": 1, \"ints\": {\"Beginner",  // torn
        "\x89PNG\r\n", "[1, 2, 3]", "{\"format\": \"tessarin-prefs\", \"version\": 2, \"ints\": {}}",
        "{\"format\": \"tessarin-prefs\", \"version\": 18446744073709551617, \"ints\": {}}", "",
        // Not JSON, however sound the values around them: what a reader that lets a
        // value it cannot hold drop alone must still refuse whole.
        "{\"format\": \"tessarin-prefs\", \"version\": 1, \"ints\": {\"Beginner\\",  // torn in an escape
        "{\"format\": \"tessarin-prefs\", \"version\": 1, \"ints\": {\"A\": 01}}",
        "{\"format\": \"tessarin-prefs\", \"version\": 1, \"ints\": {\"A\": 1,}}",
        "{\"format\": \"tessarin-prefs\", \"version\": 1, \"ints\": {\"A\": tru}}",
        "{\"format\": \"tessarin-prefs\", \"version\": 1} {}"));

// A store with some bad values keeps the rest: a stray value must not cost the player's progress.
struct BadValue {
  const char* section;  // inserted into a store that also holds valid values
  const char* named;    // what the message calls the dropped value
};

class BadValues : public TempDir, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValues, AreDroppedAndNamedTheRestKeptTheOriginalBackedUp) {
  fs::create_directories(file.parent_path());
  // The section lands after the format and version keys. That is how the last case, which begins
  // with its own "version": 1, makes the version a repeated key.
  const std::string original =
      std::string("{\"format\": \"tessarin-prefs\", \"version\": 1, ") + GetParam().section + "}";
  spit(file, original);
  {
    ::testing::internal::CaptureStderr();
    FilePrefs p(file);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const std::string named = GetParam().named;
    EXPECT_THAT(err, HasSubstr(named));
    // Equal first and last positions mean a single occurrence. Two failed searches would also be
    // equal, which the check above rules out.
    EXPECT_EQ(err.find(named), err.rfind(named)) << "named more than once: " << err;
    EXPECT_EQ(p.getInt("BeginnerLevelNo"), 4);
    EXPECT_EQ(p.getFloat("Music"), 0.25f);
    EXPECT_FALSE(p.hasInt("Bad"));
    EXPECT_FALSE(p.hasFloat("Bad"));

    // The backup is a second copy: at this point both it and the store at the usual path must hold
    // the original bytes, so a crash before the next save loses nothing.
    const auto backup = setAside();
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(slurp(backup[0]), original);
    EXPECT_EQ(slurp(file), original);  // still the store until the mended one replaces it
    // Nothing was set since loading, yet this flush has to write the mended store. Otherwise the
    // next start would complain again and make another backup, and both are ruled out below.
    p.flush();
  }
  ::testing::internal::CaptureStderr();
  FilePrefs q(file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(q.getInt("BeginnerLevelNo"), 4);
  EXPECT_EQ(q.getFloat("Music"), 0.25f);
  EXPECT_EQ(setAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadValues,
    ::testing::Values(
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": "2"}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (not an integer))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": 2147483648}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": -2147483649}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (out of range))"},
        // Unsigned 64-bit: read as signed it would wrap to -1.
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": 18446744073709551615}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": 340282366920938463463374607431768211456},
                    "floats": {"Music": 0.25})",
                 R"(int "Bad")"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": 1e40}, "floats": {"Music": 0.25})", R"(int "Bad")"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad": 1e300})",
                 R"(float "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad": [1]})",
                 R"(float "Bad" (not a number))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\u001b[2J": null}, "floats": {"Music": 0.25})",
                 R"(int "Bad\u001b[2J")"},
        // What JSON's grammar allows but the reader cannot hold: numbers beyond double range, and
        // keys (named as the file spells them) with a bad escape, bytes that are not UTF-8 or a
        // raw control character.
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad": 1e400})",
                 R"(float "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad": -1e400})",
                 R"(float "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": 1e400}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad": )"
                 "10000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 R"(}, "floats": {"Music": 0.25})",
                 R"(int "Bad" (out of range))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\udc80x": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\udc80x" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\ud800": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\ud800" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\ud800\u0041": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\ud800\u0041" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\u12": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\u12" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad\x": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\x" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad\udc80": 0.5})",
                 R"(float "Bad\udc80" (bad escape))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad)"
                 "\xff"
                 R"(": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\xff" (not UTF-8))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad)"
                 "\xc0\xaf"
                 R"(": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\xc0\xaf" (not UTF-8))"},  // an overlong "/"
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad)"
                 "\xed\xa0\x80"
                 R"(": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\xed\xa0\x80" (not UTF-8))"},  // a surrogate
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad)"
                 "\xe2\x82"
                 R"(": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\xe2\x82" (not UTF-8))"},  // cut short
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "Bad)"
                 "\x01"
                 R"(": 1}, "floats": {"Music": 0.25})",
                 R"(int "Bad\x01" (control character))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "Bad": "\udc80"})",
                 R"(float "Bad" (not a number))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25}, "\udc80ints": {})",
                 R"("\udc80ints" (bad escape))"},
        // A key given more than once: named once, and the last value the reader can hold wins.
        BadValue{R"("ints": {"BeginnerLevelNo": 0, "BeginnerLevelNo": 4}, "floats": {"Music": 0.25})",
                 R"(int "BeginnerLevelNo" (repeated; the last valid value kept))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 1, "BeginnerLevelNo": 2, "BeginnerLevelNo": 4},
                    "floats": {"Music": 0.25})",
                 R"(int "BeginnerLevelNo" (repeated; the last valid value kept))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4, "BeginnerLevelNo": "5"}, "floats": {"Music": 0.25})",
                 R"(int "BeginnerLevelNo" (repeated; the last valid value kept))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.5, "Mu\u0073ic": 0.25})",
                 R"(float "Music" (repeated; the last valid value kept))"},
        BadValue{R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25, "\ud83c\udfb5": 1, ")"
                 "\xf0\x9f\x8e\xb5"
                 R"(": 2})",
                 "float \"\xf0\x9f\x8e\xb5\" (repeated; the last valid value kept)"},  // an escaped pair is
                                                                                       // its character
        // Two "ints" objects are read as one, so what only the first holds is kept.
        BadValue{
            R"("ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25}, "ints": {"UnlockBeginnerLevel2": 1})",
            R"("ints" (repeated; read as one))"},
        BadValue{
            R"("ints": {"BeginnerLevelNo": 0}, "floats": {"Music": 0.25}, "ints": {"BeginnerLevelNo": 4})",
            R"(int "BeginnerLevelNo" (repeated; the last valid value kept))"},
        BadValue{R"("version": 1, "ints": {"BeginnerLevelNo": 4}, "floats": {"Music": 0.25})",
                 R"("version" (repeated; the last valid value kept))"}));

// The section is dropped as a unit and the message names it, not the 4 inside it, while the floats
// beside it still load.
TEST_F(TempDir, ASectionThatIsNotAnObjectIsDroppedAlone) {
  fs::create_directories(file.parent_path());
  spit(file, R"({"format": "tessarin-prefs", "version": 1, "ints": [4], "floats": {"Music": 0.25}})");
  ::testing::internal::CaptureStderr();
  FilePrefs p(file);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("\"ints\" (not an object)"));
  EXPECT_EQ(p.getFloat("Music"), 0.25f);
}

TEST_F(TempDir, ManyBadValuesStillMakeOneShortLine) {
  fs::create_directories(file.parent_path());
  std::string text = R"({"format": "tessarin-prefs", "version": 1, "ints": {"Keep": 1)";
  for (int i = 0; i < 1000; ++i) text += ", \"Bad" + std::to_string(i) + "\": true";
  spit(file, text + "}}");
  ::testing::internal::CaptureStderr();
  FilePrefs p(file);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_LT(err.size(), 600u) << err;
  // Of the 1000 bad values 992 are only counted, so eight are named. The length limit above holds
  // however many values are bad.
  EXPECT_THAT(err, HasSubstr("and 992 more"));
  EXPECT_EQ(p.getInt("Keep"), 1);
}

// What is not a regular file we could read is never moved, replaced or written: the game plays
// on with its progress in memory.
void expectLeftAlone(FilePrefs& p, const std::string& err) {
  // Expects a store just constructed on something unusable, and in err only what that constructor
  // printed. The set and flush below try to provoke a write; the caller then checks that the thing
  // at the path is unchanged.
  EXPECT_FALSE(p.writable());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr("leaving it as it is"));
  p.setInt("BeginnerLevelNo", 3);
  p.flush();
  EXPECT_EQ(p.getInt("BeginnerLevelNo"), 3);
}

TEST_F(TempDir, ADirectoryAtThePathIsLeftAsItIs) {
  // Makes the store's own path a directory. The file put inside shows that the contents are left
  // alone as well as the directory.
  fs::create_directories(file);
  spit(file / "keep.txt", "mine");
  ::testing::internal::CaptureStderr();
  FilePrefs p(file);
  expectLeftAlone(p, ::testing::internal::GetCapturedStderr());
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(slurp(file / "keep.txt"), "mine");
  EXPECT_TRUE(setAside().empty());
}

TEST_F(TempDir, ADeviceOrAPipeAtThePathIsLeftAsItIs) {
  fs::create_directories(file.parent_path());
  fs::create_symlink("/dev/null", file);
  {
    ::testing::internal::CaptureStderr();
    FilePrefs p(file);
    expectLeftAlone(p, ::testing::internal::GetCapturedStderr());
  }
  EXPECT_EQ(fs::read_symlink(file), "/dev/null");
  // The device is reached through a link, so a save that renamed a file onto the link's target
  // could replace /dev/null itself when the tests run as root.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Removes the link and not its target, which frees the path for the pipe.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // opening it for reading must not hang the start
  ::testing::internal::CaptureStderr();
  FilePrefs p(file);
  expectLeftAlone(p, ::testing::internal::GetCapturedStderr());
  EXPECT_TRUE(fs::is_fifo(file));
  EXPECT_TRUE(setAside().empty());
}

TEST_F(TempDir, ALinkLoopIsLeftAsItIs) {
  fs::create_directories(file.parent_path());
  // A link to itself can never be resolved, so opening it fails although something is there.
  // Treating that failure as a missing file would lead the first save to replace the link.
  fs::create_symlink(file, file);
  ::testing::internal::CaptureStderr();
  FilePrefs p(file);
  expectLeftAlone(p, ::testing::internal::GetCapturedStderr());
  EXPECT_TRUE(fs::is_symlink(file));
}

TEST_F(TempDir, AFileWeMayNotReadIsLeftAsItIs) {
  {
    FilePrefs p(file);
    p.setInt("BeginnerLevelNo", 7);
    p.flush();
  }
  // This local string hides the helper function of the same name and holds the raw bytes, not the
  // parsed values.
  const std::string stored = slurp(file);
  // mkdtemp lets only the owner in. Others get read and search rights on both folders so that the
  // unprivileged child can reach the file, and the refusal then comes from the file's own mode.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file.parent_path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // When root, the child below gives up its groups, then its group id, then its user id. The user
  // id goes last because the other two changes need root. It exits with 9 if that fails, 1 if the
  // store claims to be writable and 0 as expected.
  fs::permissions(file, fs::perms::none);
  // Root reads anything, so as root the store is opened by an unprivileged child.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
          ::_exit(9);
        FilePrefs p(file);
        p.setInt("BeginnerLevelNo", 8);
        p.flush();
        ::_exit(p.writable() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "cannot open: Permission denied.*leaving it as it is");
  // Without the read right an ordinary user's slurp would return an empty string and the
  // comparison would fail for the wrong reason.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(slurp(file), stored);
  EXPECT_TRUE(setAside().empty());
}

TEST_F(TempDir, ALinkedStoreIsWrittenThroughToItsTarget) {
  const fs::path real = dir / "elsewhere" / "real.json";
  fs::create_directories(real.parent_path());
  fs::create_directories(file.parent_path());
  // The target counts from the folder of the link, not from the working directory:
  // data/../elsewhere/real.json is dir/elsewhere/real.json.
  fs::create_symlink("../elsewhere/real.json", file);  // relative, dangling until the first save
  {
    FilePrefs p(file);
    p.setInt("BeginnerLevelNo", 5);
    p.flush();
  }
  // A save that renamed its temporary onto the link would leave a regular file here and the real
  // store untouched, so the rename has to happen at the target.
  ASSERT_TRUE(fs::is_symlink(file));
  // The unnamed FilePrefs ends with this statement and lets go of the store before the next block
  // opens it through the link.
  EXPECT_EQ(FilePrefs(real).getInt("BeginnerLevelNo"), 5);
  {
    FilePrefs p(file);
    EXPECT_EQ(p.getInt("BeginnerLevelNo"), 5);
    p.setInt("BeginnerLevelNo", 6);
    p.flush();
  }
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(FilePrefs(real).getInt("BeginnerLevelNo"), 6);
  EXPECT_THAT(slurp(file), HasSubstr("\"BeginnerLevelNo\": 6"));
}

TEST_F(TempDir, AStartRemovesTheTemporariesACrashLeftAndNothingElse) {
  fs::create_directories(file.parent_path());
  const std::vector<std::string> stray = {"prefs.json.tmp-a1B2c3", "prefs.json.tmp-ZZZZZZ"};
  // Each name misses the pattern in one respect: five or seven characters after "tmp-" instead of
  // six, another store's name, an underscore among the letters and digits, or a file that was set
  // aside.
  const std::vector<std::string> others = {"prefs.json.tmp-a1B2c", "prefs.json.tmp-a1B2c3x",
                                           "other.json.tmp-a1B2c3", "prefs.json.tmp-a_B2c3",
                                           "prefs.json.corrupt-20240101T000000Z"};
  for (const auto& name : stray) spit(file.parent_path() / name, "{\"format\": ");
  for (const auto& name : others) spit(file.parent_path() / name, "x");
  // "Dir123" has the right six characters, so only its being a directory keeps it from removal.
  fs::create_directory(file.parent_path() / "prefs.json.tmp-Dir123");
  FilePrefs p(file);
  for (const auto& name : stray) EXPECT_FALSE(fs::exists(file.parent_path() / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(file.parent_path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(file.parent_path() / "prefs.json.tmp-Dir123"));
}

// ---- two games on one store ------------------------------------------------------------------

// Another game in a child process. It tells the test when it has reached a point and waits there
// until the test lets it go on; the pipes make the order certain without waiting on a clock.
class OtherGame {
 public:
  // `play` runs in the child; what it returns is the child's exit code.
  explicit OtherGame(const std::function<int(OtherGame&)>& play) {
    // One pipe for each direction, made before the fork so that both processes inherit them.
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) std::abort();
    // Text still waiting in these buffers would be copied into the child by the fork and could be
    // printed twice.
    std::cout.flush();
    std::cerr.flush();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    // The child leaves through _exit so that it does not run the rest of the test or the fixture's
    // TearDown, which would delete the folder the test is still using. Each side closes the pipe
    // ends it does not use, so that a read ends when the other process dies.
    if (pid_ == 0) {
      ::close(up_[0]);
      ::close(down_[1]);
      ::_exit(play(*this));
    }
    ::close(up_[1]);
    ::close(down_[0]);
  }
  // A test that stops at a failed ASSERT leaves its child waiting on the pipe, so a child not yet
  // collected is killed here.
  ~OtherGame() {
    if (pid_ > 0) kill();
    ::close(up_[0]);
    ::close(down_[1]);
  }

  // In the child.
  void reached() {
    if (::write(up_[1], "r", 1) != 1) ::_exit(90);
  }
  // Blocks until goOn sends its byte. If the test's end closes first, the read returns 0 and the
  // child exits with 91, which, like the 90 above, stands apart from the codes the tests return
  // from play.
  void waitToGoOn() {
    char c = 0;
    if (::read(down_[0], &c, 1) != 1) ::_exit(91);
  }

  // In the test. False when the child ended before it got there.
  bool awaitReached() {
    char c = 0;
    // A dead child shows as end of file, a read of 0 bytes. That works because the constructor
    // closed the test's own copy of the write end; with it open this would wait forever.
    return ::read(up_[0], &c, 1) == 1;
  }
  void goOn() { ASSERT_EQ(::write(down_[1], "g", 1), 1); }
  // Waits for the child to finish, so a child stopped in waitToGoOn needs goOn first or this
  // hangs. Gives -1 when a signal ended the child.
  int exitCode() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Needs a child that has not been collected: with pid_ at -1 the signal would go to every
  // process this user may signal. It returns only once the child is gone, and with it the child's
  // hold on the store.
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Messages from the child travel through up_ and the test's answers through down_. Index 0 is
  // the read end and index 1 the write end.
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
  // -1 means there is no child left to collect.
  pid_t pid_ = -1;
};

int temporariesBeside(const fs::path& store) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(store.parent_path()))
    n += e.path().filename().string().starts_with(store.filename().string() + ".tmp-");
  return n;
}

TEST_F(TempDir, ASecondGameReadsAHeldStoreAndLeavesItToTheFirst) {
  {
    FilePrefs p(file);
    p.setInt("BeginnerLevelNo", 3);
    p.flush();
  }
  // The first game stops halfway through a save, its temporary beside the store.
  OtherGame first([&](OtherGame& self) {
    FilePrefs p(file);
    // The hook runs in the middle of a save, so the child holds the store and has an unfinished
    // temporary for as long as the test needs.
    p.setWriteHook([&] {
      self.reached();
      self.waitToGoOn();
    });
    p.setInt("BeginnerLevelNo", 4);
    p.flush();
    return p.dirty() ? 1 : 0;  // still dirty when its save failed
  });
  ASSERT_TRUE(first.awaitReached());
  ASSERT_EQ(temporariesBeside(file), 1);

  ::testing::internal::CaptureStderr();
  FilePrefs second(file);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr("in use by another game"));
  EXPECT_FALSE(second.writable());
  EXPECT_EQ(second.getInt("BeginnerLevelNo"), 3);  // what the first had saved
  // A start removes leftover temporaries, but this one belongs to a living game. Deleting it would
  // make the first game's rename fail.
  EXPECT_EQ(temporariesBeside(file), 1);
  second.setInt("BeginnerLevelNo", 9);
  second.flush();

  first.goOn();
  EXPECT_EQ(first.exitCode(), 0);  // its temporary was still there to rename
  // exitCode has waited for the first game to end, so the file is final. Comparing the whole map
  // shows that level 4 arrived and that the second game's 9 did not.
  EXPECT_EQ(stored(file).ints, (IntMap{{"BeginnerLevelNo", 4}}));
  // The first game is gone, but the second never takes over a store it did not hold from the
  // start: it would write back what it read before the first game's last save.
  second.setInt("UnlockBeginnerLevel2", 1);
  second.flush();
  EXPECT_EQ(stored(file).ints, (IntMap{{"BeginnerLevelNo", 4}}));
  EXPECT_EQ(second.getInt("BeginnerLevelNo"), 9);  // its own progress, in memory
  EXPECT_TRUE(setAside().empty());
}

TEST_F(TempDir, AGameKilledWhileHoldingTheStoreDoesNotBlockTheNextStart) {
  OtherGame killed([&](OtherGame& self) {
    FilePrefs p(file);
    p.setInt("BeginnerLevelNo", 5);
    p.flush();
    self.reached();
    self.waitToGoOn();  // it is killed here
    return 0;
  });
  ASSERT_TRUE(killed.awaitReached());
  // SIGKILL lets no destructor run, so the hold on the store has to vanish with the process. A
  // marker file that merely existed would remain and block the next start.
  killed.kill();
  ::testing::internal::CaptureStderr();
  FilePrefs next(file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(next.writable());
  EXPECT_EQ(next.getInt("BeginnerLevelNo"), 5);
  next.setInt("BeginnerLevelNo", 6);
  next.flush();
  EXPECT_EQ(stored(file).ints["BeginnerLevelNo"], 6);
}

TEST_F(TempDir, TwoSetAsideFilesInOneSecondKeepBoth) {
  fs::create_directories(file.parent_path());
  // The names of set-aside files carry a time in whole seconds, so two quick starts ask for the
  // same name. The second must choose another one and not overwrite the first.
  for (const char* bad : {"first", "second"}) {
    spit(file, bad);
    ::testing::internal::CaptureStderr();
    FilePrefs p(file);
    ::testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> contents;
  for (const auto& p : setAside()) contents.push_back(slurp(p));
  EXPECT_THAT(contents, ::testing::UnorderedElementsAre("first", "second"));
}

TEST_F(TempDir, TheWorldFlushesAtTheEndOfEveryFrame) {
  World world;
  world.setPrefs(std::make_unique<FilePrefs>(file));
  int level = 0;
  // The value changes in lateUpdate, near the end of the frame. Finding 1 in the file after the
  // first step means that the flush comes after the late updates, not before them.
  world.createEntity("Menu").add<testing::Probe>().late = [&](testing::Probe& p) {
    p.engine().prefs().setInt("NormalLevelNo", ++level);
  };
  world.step(testing::kFrame);
  EXPECT_EQ(stored(file).ints["NormalLevelNo"], 1);
  world.step(testing::kFrame);
  EXPECT_EQ(stored(file).ints["NormalLevelNo"], 2);
}

TEST_F(TempDir, AValueSetBetweenFramesIsSavedWhenTheStoreIsReplacedOrTheWorldGoes) {
  const fs::path other = dir / "data" / "other.json";
  {
    World world;
    world.setPrefs(std::make_unique<FilePrefs>(file));
    world.prefs().setInt("UnlockNormalLevel2", 1);  // no frame runs after this
    // The 1 exists only in memory up to here, so replacing the store has to save the outgoing one.
    // The new store's float is saved in turn when the world goes at the end of the block.
    world.setPrefs(std::make_unique<FilePrefs>(other));
    world.prefs().setFloat("Music", 0.25f);
  }
  EXPECT_EQ(FilePrefs(file).getInt("UnlockNormalLevel2"), 1);
  EXPECT_EQ(FilePrefs(other).getFloat("Music"), 0.25f);
}

TEST_F(TempDir, AKeyJsonCannotHoldFailsTheSaveAndKeepsTheOldFile) {
  {
    FilePrefs p(file);
    p.setInt("EasyLevelNo", 4);
    p.flush();
  }
  const std::string old = slurp(file);
  FilePrefs p(file);
  // The byte 0xff cannot occur in UTF-8, so no JSON text can hold this key. On loading such a key
  // is dropped alone, but on saving it fails the whole write.
  p.setInt("Bad\xff", 1);
  ::testing::internal::CaptureStderr();
  p.flush();
  // The second flush fails as well but must stay silent. The world flushes every frame, so a
  // message per failure would flood the output.
  p.flush();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr("could not save"));
  // Staying dirty keeps the change from passing as saved.
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(slurp(file), old);
}

// ---- where the file lives -------------------------------------------------------------------

class PrefsPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TESSARIN_PREFS", "XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // empty optional records that the variable was unset, which differs from set but empty, and
      // TearDown restores that difference.
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  // A null value removes the variable, while "" sets it to an empty string. The cases below need
  // both.
  static void set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(PrefsPath, OptionThenEnvironmentThenXdgThenHome) {
  struct Case {
    const char* option;
    const char* env;
    const char* xdg;
    const char* expected;
  };
  set("HOME", "/home/player");
  // Each row takes away the source that won before. In the third, an empty option and an empty
  // variable count as not given, so "/xdg" decides. In the fourth, a relative XDG_DATA_HOME is
  // ignored and the path falls back to HOME, as it does when the variable is unset.
  for (const Case c :
       {Case{"/opt/p.json", "/env/p.json", "/xdg", "/opt/p.json"},
        Case{nullptr, "/env/p.json", "/xdg", "/env/p.json"}, Case{"", "", "/xdg", "/xdg/tessarin/prefs.json"},
        Case{nullptr, nullptr, "relative/xdg", "/home/player/.local/share/tessarin/prefs.json"},
        Case{nullptr, nullptr, nullptr, "/home/player/.local/share/tessarin/prefs.json"}}) {
    set("TESSARIN_PREFS", c.env);
    set("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(defaultPrefsPath(c.option), fs::path(c.expected));
  }
}

}  // namespace
}  // namespace tess::engine

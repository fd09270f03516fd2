/*
 * Checks the command line parser, the choice of fonts and the frame timing helpers as plain
 * functions, with no window. parseOptions returns either options or an error text, so the tests
 * look at options first and print the error when it is missing. The timing tests cover the summary
 * of a benchmark run and the shortest time a frame may take.
 */
#include "desktop/options.h"

#include <gtest/gtest.h>

#include "desktop/app.h"

namespace tess::desktop {
namespace {

TEST(Options, DefaultsWithoutArguments) {
  const ParseResult r = parseOptions({});
  ASSERT_TRUE(r.options);
  EXPECT_EQ(r.options->width, 1280);
  EXPECT_EQ(r.options->height, 720);
  EXPECT_FALSE(r.options->fullscreen);
  EXPECT_TRUE(r.options->prefsPath.empty());
  EXPECT_EQ(r.options->benchFrames, 0);
}

TEST(Options, ReadsEveryOption) {
  const ParseResult r = parseOptions({"--size", "800x600", "--fullscreen", "--prefs", "/tmp/p.json", "--font",
                                      "f.ttf", "--script", "s.tess", "--screenshot", "out.png", "--bench",
                                      "600", "--dump-draws", "d.txt"});
  ASSERT_TRUE(r.options) << r.error;
  const Options& o = *r.options;
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.prefsPath, "/tmp/p.json");
  EXPECT_EQ(o.fontPath, "f.ttf");
  EXPECT_EQ(o.scriptPath, "s.tess");
  EXPECT_EQ(o.screenshotPath, "out.png");
  EXPECT_EQ(o.benchFrames, 600);
  EXPECT_EQ(o.drawsPath, "d.txt");
}

// The limit is inclusive: 480x360 passes here, while 479 wide or 359 high is refused in the test
// of bad input.
TEST(Options, TheSmallestWindowIsAccepted) {
  const ParseResult r = parseOptions({"--size", "480x360"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->width, kMinWindowWidth);
  EXPECT_EQ(r.options->height, kMinWindowHeight);
}

TEST(Options, RejectsBadInputWithAMessage) {
  // The arguments of one bad command line, and a piece of text the error must contain so that the
  // player can tell what to correct.
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The cases cover unknown options, missing or empty values, numbers with stray letters, sizes
  // out of range, and options that need another: a screenshot needs a script, and a dump of draws
  // needs a benchmark.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--size"}, "--size"},
      {{"--size", "800"}, "800"},
      {{"--size", "800x"}, "800x"},
      {{"--size", "0x600"}, "0x600"},
      {{"--size", "12x99999"}, "12x99999"},
      {{"--size", "80ax600"}, "80ax600"},
      {{"--bench", "-3"}, "-3"},
      {{"--bench", "many"}, "many"},
      {{"--prefs"}, "--prefs"},
      {{"--font", ""}, "--font"},
      {{"--screenshot", "a.png"}, "--script"},
      {{"--dump-draws", "d.txt"}, "--bench"},
      // Below the smallest window the layout reads at.
      {{"--size", "479x720"}, "480x360"},
      {{"--size", "800x359"}, "480x360"},
  };
  for (const auto& c : cases) {
    const ParseResult r = parseOptions(c.args);
    EXPECT_FALSE(r.options) << c.args[0];
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}

// A font named by the option or the environment serves as both regular and bold; the fallback has
// a separate bold file. An unset variable (null) and an empty one are treated alike.
TEST(Options, FontsFollowOptionThenEnvironmentThenDejaVu) {
  EXPECT_EQ(resolveFonts("a.ttf", "b.ttf").regular, "a.ttf");
  EXPECT_EQ(resolveFonts("a.ttf", "b.ttf").bold, "a.ttf");
  EXPECT_EQ(resolveFonts("", "b.ttf").bold, "b.ttf");
  const FontPaths dejavu = resolveFonts("", nullptr);
  EXPECT_EQ(dejavu.regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(dejavu.bold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  EXPECT_EQ(resolveFonts("", "").regular, dejavu.regular);
}

// The first two times are skipped, leaving 1 to 20: the sum 210 over 20 gives the mean 10.5, and
// 19 is the 19th of 20 sorted values, the 95th percentile. Skipping 50 of 22 frames counts none
// instead of failing.
TEST(FrameStats, LeavesOutWarmUpFrames) {
  std::vector<double> ms{200.0, 90.0};  // cold shader cache
  for (int i = 1; i <= 20; ++i) ms.push_back(static_cast<double>(i));
  const FrameStats s = summarizeFrames(ms, 2);
  EXPECT_EQ(s.counted, 20);
  EXPECT_DOUBLE_EQ(s.mean, 10.5);
  EXPECT_DOUBLE_EQ(s.p95, 19.0);
  EXPECT_EQ(summarizeFrames(ms, 50).counted, 0);
}

// Without vsync the refresh rate has no say: 144 Hz still gives 1/60 s. With it, the wait must lie
// between half and nine tenths of a refresh, at 60 Hz between about 8.3 and 15 ms. A rate of 0 is
// taken as 60.
TEST(FrameLimiter, KeepsSixtyWithoutVsyncAndStaysClearOfTheRefreshWithIt) {
  EXPECT_DOUBLE_EQ(minFrameSeconds(false, 144), 1.0 / 60.0);
  for (int hz : {0, 60, 75, 144}) {
    const double refresh = 1.0 / (hz > 0 ? hz : 60);
    // Waiting as long as a refresh would add to what the swap already waited.
    EXPECT_LT(minFrameSeconds(true, hz), 0.9 * refresh) << hz;
    EXPECT_GT(minFrameSeconds(true, hz), 0.5 * refresh) << hz;  // a swap that does not wait is held back
  }
}

}  // namespace
}  // namespace tess::desktop

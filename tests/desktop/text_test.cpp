#include "desktop/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "desktop/options.h"

namespace tess::desktop {
namespace {

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(decodeUtf8("a1"), U"a1");
  EXPECT_EQ(decodeUtf8("\xc3\x97\xe2\x88\x92"), U"\u00d7\u2212");
  EXPECT_EQ(decodeUtf8("\xff"
                       "a"),
            U"\ufffd"
            "a");
  EXPECT_EQ(decodeUtf8("a\xe2\x88"), U"a\ufffd");
  EXPECT_EQ(decodeUtf8("\xc3("), U"\ufffd(");
}

class AtlasTest : public ::testing::Test {
 protected:
  FontPaths fonts = resolveFonts("", nullptr);
};

TEST_F(AtlasTest, LaysOutGlyphsLeftToRightAboveTheBaseline) {
  GlyphAtlas atlas(fonts.regular, fonts.bold, 512);
  const auto line = atlas.layout("12", 40, true);
  ASSERT_EQ(line.quads.size(), 2u);
  EXPECT_LT(line.quads[0].max.x, line.quads[1].max.x);
  EXPECT_GT(line.advance, 30.0f);
  // Digits stand on the baseline and reach about three quarters of the size up.
  EXPECT_NEAR(line.inkMin.y, 0.0f, 2.0f);
  EXPECT_NEAR(line.inkMax.y, 29.0f, 4.0f);
  // The glyph's pixels really are in the atlas at its coordinates.
  const auto& q = line.quads[0];
  const int side = atlas.side();
  int covered = 0;
  for (int y = static_cast<int>(q.uvMin.y * side); y < static_cast<int>(q.uvMax.y * side); ++y)
    for (int x = static_cast<int>(q.uvMin.x * side); x < static_cast<int>(q.uvMax.x * side); ++x)
      covered += atlas.pixels()[static_cast<std::size_t>(y * side + x)] > 128;
  EXPECT_GT(covered, 40);
}

TEST_F(AtlasTest, CachesGlyphsAndSpacesTakeNoQuad) {
  GlyphAtlas atlas(fonts.regular, fonts.bold, 512);
  const auto a = atlas.layout("7 7", 30, false);
  ASSERT_EQ(a.quads.size(), 2u);
  EXPECT_EQ(a.quads[0].uvMin, a.quads[1].uvMin);
  atlas.markUploaded();
  atlas.layout("77", 30, false);
  EXPECT_FALSE(atlas.dirty());  // nothing new was rasterised
  atlas.layout("7", 31, false);
  EXPECT_TRUE(atlas.dirty());
}

TEST_F(AtlasTest, OverflowIsReportedAndResetStartsAfresh) {
  GlyphAtlas atlas(fonts.regular, fonts.bold, 64);
  atlas.layout("0123456789", 40, true);
  EXPECT_TRUE(atlas.overflowed());
  atlas.reset();
  EXPECT_FALSE(atlas.overflowed());
  EXPECT_EQ(atlas.layout("1", 20, true).quads.size(), 1u);
}

std::ptrdiff_t openFiles() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

// Dragging the window's edge passes through a new pixel size for every text at every height.
TEST_F(AtlasTest, ManyPixelSizesKeepFewFacesOpen) {
  GlyphAtlas atlas(fonts.regular, fonts.bold, 1024);
  const std::ptrdiff_t filesBefore = openFiles();
  const auto first = atlas.layout("BACK", 12, true);
  for (int px = 13; px < 70; ++px) {
    atlas.layout("BACK", px, true);
    atlas.layout("Music", px, false);
  }
  ASSERT_FALSE(atlas.overflowed());
  EXPECT_LE(atlas.openFonts(), 16u);
  EXPECT_LE(openFiles() - filesBefore, 16);
  // A size whose face was closed since still lays out from the atlas as before.
  const auto again = atlas.layout("BACK", 12, true);
  ASSERT_EQ(again.quads.size(), first.quads.size());
  EXPECT_EQ(again.quads[0].uvMin, first.quads[0].uvMin);
  EXPECT_EQ(again.advance, first.advance);
  EXPECT_EQ(again.ascent, first.ascent);
}

TEST_F(AtlasTest, MissingFontIsNamed) {
  try {
    GlyphAtlas atlas("/nonexistent/font.ttf", fonts.bold);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
  }
}

}  // namespace
}  // namespace tess::desktop

#include "desktop/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tess::desktop {
namespace {

float peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST(Synth, EveryClipIsAudibleAndInRange) {
  for (std::string_view name : kClipNames) {
    const auto clip = synthesizeClip(name, 44100);
    ASSERT_FALSE(clip.empty()) << name;
    EXPECT_GT(peak(clip), 0.05f) << name;
    EXPECT_LE(peak(clip), 1.0f) << name;
  }
}

TEST(Synth, OneShotsEndWithinTheirCopysLifetime) {
  // Spawned sound copies are destroyed after one second (half a second for some buttons).
  for (std::string_view name : {"click", "pick", "drop"})
    EXPECT_LE(synthesizeClip(name, 48000).size(), 48000u / 2) << name;
  EXPECT_LE(synthesizeClip("clap", 48000).size(), 48000u);
}

TEST(Synth, MusicLoopsWithoutASeam) {
  const auto music = synthesizeClip("music", 44100);
  ASSERT_GT(music.size(), 44100u * 4);
  // Both ends are near silence, so the wrap from the last sample to the first cannot click.
  EXPECT_LT(std::fabs(music.front()), 0.01f);
  EXPECT_LT(std::fabs(music.back()), 0.01f);
  EXPECT_LT(std::fabs(music.back() - music.front()), 0.01f);
}

TEST(Synth, IsDeterministicAndFollowsTheRate) {
  EXPECT_EQ(synthesizeClip("clap", 22050), synthesizeClip("clap", 22050));
  EXPECT_NEAR(static_cast<double>(synthesizeClip("drop", 44100).size()),
              2.0 * static_cast<double>(synthesizeClip("drop", 22050).size()), 2.0);
  EXPECT_TRUE(synthesizeClip("trumpet", 44100).empty());
  EXPECT_TRUE(synthesizeClip("click", 0).empty());
}

TEST(Synth, StereoConversionDuplicatesAndClamps) {
  const auto s = toStereoS16({0.0f, 1.0f, -1.0f, 0.5f});
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[2], 32767);
  EXPECT_EQ(s[3], 32767);
  EXPECT_EQ(s[4], -32767);
  EXPECT_EQ(s[6], s[7]);
}

}  // namespace
}  // namespace tess::desktop

// The right and the wrong look stay apart for players with any common colour-vision deficiency:
// seen through the simulation of each (Machado, Oliveira and Fernandes 2009, severity 1.0), the
// two differ clearly in lightness, not only in hue.
#include <gtest/gtest.h>

#include <cmath>

#include "content/tiles.h"

namespace tess::content {
namespace {

struct Vision {
  const char* name;
  float rows[3][3];
};

constexpr Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia",
     {{0.152286f, 1.052583f, -0.204868f},
      {0.114503f, 0.786281f, 0.099216f},
      {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia",
     {{0.367322f, 0.860646f, -0.227968f},
      {0.280085f, 0.672501f, 0.047413f},
      {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia",
     {{1.255528f, -0.076749f, -0.178779f},
      {-0.078411f, 0.930809f, 0.147602f},
      {0.004733f, 0.691367f, 0.303900f}}},
};

float toLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// CIE L* of an sRGB colour as a viewer with this vision sees it (the matrices act on linear RGB).
float lightness(const Vec4& srgb, const Vision& v) {
  const Vec3 linear(toLinear(srgb.r), toLinear(srgb.g), toLinear(srgb.b));
  Vec3 seen;
  for (int i = 0; i < 3; ++i)
    seen[i] =
        glm::clamp(v.rows[i][0] * linear.r + v.rows[i][1] * linear.g + v.rows[i][2] * linear.b, 0.0f, 1.0f);
  const float y = 0.2126f * seen.r + 0.7152f * seen.g + 0.0722f * seen.b;
  return y > 0.008856f ? 116.0f * std::cbrt(y) - 16.0f : 903.3f * y;
}

TEST(LookColours, RightAndWrongDifferInLightnessInEveryVision) {
  // 20 L* is a difference anyone sees at a glance; the old green and red pair was 11 apart for
  // deuteranopes.
  constexpr float kClearDifference = 20.0f;
  for (const Vision& v : kVisions) {
    const float right = lightness(kRightColour, v);
    const float wrong = lightness(kWrongColour, v);
    EXPECT_GE(std::fabs(right - wrong), kClearDifference)
        << v.name << ": right " << right << ", wrong " << wrong;
  }
}

TEST(LookColours, TheSimulationMatchesKnownValues) {
  // A check on the conversion: pure green is L* 87.7 to normal vision, and white stays white
  // through a simulation (each row of the matrices sums to 1).
  EXPECT_NEAR(lightness({0.0f, 1.0f, 0.0f, 1.0f}, kVisions[0]), 87.7f, 0.2f);
  EXPECT_NEAR(lightness({1.0f, 1.0f, 1.0f, 1.0f}, kVisions[2]), 100.0f, 0.5f);
}

}  // namespace
}  // namespace tess::content

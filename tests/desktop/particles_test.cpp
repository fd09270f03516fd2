/*
 * Checks burstParticles, which works out a burst from the emitter, origin, seed and age given, and
 * puts the particles in the caller's vector. A burst at two ages is therefore got by two calls
 * with the same seed, with no stepping in between.
 */
#include "desktop/particles.h"

#include <gtest/gtest.h>

namespace tess::desktop {
namespace {

TEST(Particles, BurstStartsAtTheOriginAndSpreads) {
  ParticleEmitter e;
  const Vec3 origin(1.0f, 2.0f, 3.0f);
  std::vector<Particle> start, later;
  burstParticles(e, origin, 7, 0.0f, start);
  ASSERT_EQ(start.size(), static_cast<std::size_t>(e.count));
  for (const auto& p : start) EXPECT_NEAR(glm::length(p.position - origin), 0.0f, 1e-5f);
  burstParticles(e, origin, 7, 0.4f, later);
  float spread = 0.0f;
  for (const auto& p : later) spread += glm::length(p.position - origin);
  EXPECT_GT(spread / static_cast<float>(later.size()), 0.3f);
}

TEST(Particles, FadeAndAreGoneAfterTheLifetime) {
  ParticleEmitter e;
  e.lifetime = 1.0f;
  std::vector<Particle> early, late, gone;
  burstParticles(e, Vec3(0.0f), 3, 0.05f, early);
  burstParticles(e, Vec3(0.0f), 3, 0.5f, late);
  // The end is exclusive: at an age equal to the lifetime nothing is left.
  burstParticles(e, Vec3(0.0f), 3, 1.0f, gone);
  EXPECT_TRUE(gone.empty());
  EXPECT_LT(late.size(), early.size() + 1);
  float a0 = 0.0f, a1 = 0.0f;
  for (const auto& p : early) a0 += p.colour.a;
  for (const auto& p : late) a1 += p.colour.a;
  // Compares mean alpha, not the sum, so a burst that merely lost particles would not pass as
  // faded.
  EXPECT_LT(a1 / static_cast<float>(late.size()), a0 / static_cast<float>(early.size()));
  std::vector<Particle> none;
  // A negative age, before the burst begins, gives no particles.
  burstParticles(e, Vec3(0.0f), 3, -0.1f, none);
  EXPECT_TRUE(none.empty());
}

TEST(Particles, SameSeedSameBurstOtherSeedOtherBurst) {
  ParticleEmitter e;
  std::vector<Particle> a, b, c;
  burstParticles(e, Vec3(0.0f), 11, 0.3f, a);
  burstParticles(e, Vec3(0.0f), 11, 0.3f, b);
  burstParticles(e, Vec3(0.0f), 12, 0.3f, c);
  ASSERT_EQ(a.size(), b.size());
  // Positions are compared exactly, as the same seed and age must repeat the burst to the bit.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
  ASSERT_FALSE(c.empty());
  EXPECT_NE(a[0].position, c[0].position);
}

}  // namespace
}  // namespace tess::desktop

#include "desktop/particles.h"

#include <cmath>
#include <numbers>

namespace tess::desktop {
namespace {

// A stateless hash to [0, 1): particle i of seed s always gets the same numbers.
float unit(std::uint64_t seed, int index, int salt) {
  std::uint64_t x = seed * 0x9e3779b97f4a7c15ull + static_cast<std::uint64_t>(index) * 0xbf58476d1ce4e5b9ull +
                    static_cast<std::uint64_t>(salt) * 0x94d049bb133111ebull;
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

constexpr float kGravity = 5.0f;
constexpr float kDrag = 1.2f;  // per second, slows the burst so it hangs a while

}  // namespace

void burstParticles(const ParticleEmitter& emitter, const Vec3& origin, std::uint64_t seed, float age,
                    std::vector<Particle>& out) {
  if (age < 0.0f || emitter.lifetime <= 0.0f) return;
  for (int i = 0; i < emitter.count; ++i) {
    const float life = emitter.lifetime * (0.55f + 0.45f * unit(seed, i, 0));
    if (age >= life) continue;
    // Directions spread over the upper hemisphere, a little more upwards than sideways.
    const float azimuth = 2.0f * std::numbers::pi_v<float> * unit(seed, i, 1);
    const float elevation = std::asin(0.25f + 0.75f * unit(seed, i, 2));
    const Vec3 dir(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                   std::cos(elevation) * std::sin(azimuth));
    const float speed = emitter.speed * (0.35f + 0.65f * unit(seed, i, 3));
    // Velocity decays as exp(-kDrag t): travelled distance (1 - e^-kt) / k, gravity on top.
    const float travel = (1.0f - std::exp(-kDrag * age)) / kDrag;
    Particle p;
    p.position = origin + dir * speed * travel - Vec3(0.0f, 0.5f * kGravity * age * age, 0.0f);
    const float t = age / life;
    p.size = (0.09f + 0.08f * unit(seed, i, 4)) * (1.0f - 0.5f * t);
    const float tint = 0.8f + 0.4f * unit(seed, i, 5);
    p.colour = Vec4(glm::min(Vec3(emitter.colour) * tint, Vec3(1.0f)), emitter.colour.a * (1.0f - t * t));
    out.push_back(p);
  }
}

}  // namespace tess::desktop

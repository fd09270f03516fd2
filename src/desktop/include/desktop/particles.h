#pragma once
// Particle bursts, simulated on the render side from the time since their emitter appeared, so
// they cost the game nothing and look the same in every run.
#include <cstdint>
#include <vector>

#include "platform/builtins.h"

namespace tess::desktop {

struct Particle {
  Vec3 position{0.0f};
  float size = 0.1f;  // world units across
  Vec4 colour{1.0f};  // alpha fades out over the particle's life
};

// The live particles of a burst `age` seconds after it appeared at `origin`. `seed` makes each
// emitter's burst its own.
void burstParticles(const ParticleEmitter& emitter, const Vec3& origin, std::uint64_t seed, float age,
                    std::vector<Particle>& out);

}  // namespace tess::desktop

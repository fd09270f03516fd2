#pragma once
// Vector maths shared by the engine and game code. glm does the heavy lifting; the two helpers
// below are the only comparisons and motions the rules are allowed to use.
#define GLM_FORCE_RADIANS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tess {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

// Two positions are the same place when their squared distance, computed in single precision,
// is below the single-precision square of 1e-5. Snaps copy positions exactly, so this only has
// to absorb transform round-off.
inline constexpr float kPositionEpsilonSq = 9.99999944e-11f;

inline bool positionsEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < kPositionEpsilonSq;
}

// Moves `from` towards `to` by at most `maxDistance`, landing exactly on `to` when it is within
// reach, so a flight never overshoots its target however long the frame was.
inline Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return to;
  return from + d / len * maxDistance;
}

}  // namespace tess

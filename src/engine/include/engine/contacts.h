#pragma once
// The engine's contact test, shared with what shows a tile's landing place, so the picture
// promises exactly the contacts that physics will make.
#include <algorithm>

#include "platform/builtins.h"
#include "platform/entity.h"

namespace tess::engine {

struct Aabb {
  Vec3 min;
  Vec3 max;
  Vec3 centre() const { return (min + max) * 0.5f; }
};

// Boxes must overlap by more than this on every axis to touch, so edge-to-edge neighbours don't.
inline constexpr float kContactTolerance = 1e-4f;

// A collider's box in the world: the entity's position plus its centre, sized by its scale.
inline Aabb worldBox(const Entity& e, const BoxCollider& c) {
  const Vec3 centre = e.position() + c.center;
  const Vec3 half = glm::abs(c.size * e.lossyScale()) * 0.5f;
  return {centre - half, centre + half};
}

inline bool touching(const Aabb& a, const Aabb& b) {
  for (int axis = 0; axis < 3; ++axis)
    if (std::min(a.max[axis], b.max[axis]) - std::max(a.min[axis], b.min[axis]) <= kContactTolerance)
      return false;
  return true;
}

}  // namespace tess::engine

#include "camera_math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace tess::engine {

CameraView::CameraView(const Camera& camera, int screenWidth, int screenHeight)
    : width_(static_cast<float>(std::max(screenWidth, 1))),
      height_(static_cast<float>(std::max(screenHeight, 1))) {
  const Entity& e = camera.entity();
  eye_ = e.position();
  // Pose only: the camera entity's scale must not distort the view.
  cameraToWorld_ = glm::translate(glm::mat4(1.0f), eye_) * glm::mat4_cast(glm::normalize(e.rotation()));
  worldToCamera_ = glm::inverse(cameraToWorld_);
  projection_ = glm::perspective(glm::radians(camera.fovYFor(width_ / height_)), width_ / height_,
                                 camera.nearClip, camera.farClip);
}

Vec3 CameraView::toScreen(const Vec3& world) const {
  const glm::vec4 view = worldToCamera_ * glm::vec4(world, 1.0f);
  glm::vec4 clip = projection_ * view;
  // A point in the eye's plane has no screen position; keep the result finite.
  constexpr float kTiny = 1e-12f;
  if (std::fabs(clip.w) < kTiny) clip.w = std::copysign(kTiny, clip.w);
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * width_, (ndc.y * 0.5f + 0.5f) * height_, -view.z};
}

Vec3 CameraView::toWorld(const Vec3& screen) const {
  // Straight from the projection's focal terms rather than through an NDC depth, whose float
  // precision near the far plane would spoil round trips.
  const float ndcX = screen.x / width_ * 2.0f - 1.0f;
  const float ndcY = screen.y / height_ * 2.0f - 1.0f;
  const float depth = screen.z;
  const glm::vec4 view(ndcX * depth / projection_[0][0], ndcY * depth / projection_[1][1], -depth, 1.0f);
  return Vec3(cameraToWorld_ * view);
}

Vec3 CameraView::rayDirection(Vec2 pixel) const {
  return glm::normalize(toWorld(Vec3(pixel, 1.0f)) - eye_);
}

std::optional<float> rayEntry(const Vec3& origin, const Vec3& direction, const Aabb& box) {
  float tMin = 0.0f;
  float tMax = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(direction[axis]) < 1e-12f) {
      if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis]) return std::nullopt;
      continue;
    }
    const float inv = 1.0f / direction[axis];
    float t1 = (box.min[axis] - origin[axis]) * inv;
    float t2 = (box.max[axis] - origin[axis]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  return tMin;
}

}  // namespace tess::engine

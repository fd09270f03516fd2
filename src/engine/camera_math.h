#pragma once
// Perspective camera maths shared by the World's conversions and its pointer ray.
#include <optional>

#include "engine/contacts.h"
#include "platform/builtins.h"
#include "platform/entity.h"

namespace tess::engine {

class CameraView {
 public:
  CameraView(const Camera& camera, int screenWidth, int screenHeight);

  // x, y in pixels (origin bottom-left), z the depth along the forward axis.
  Vec3 toScreen(const Vec3& world) const;
  // Exact inverse of toScreen; at a fixed depth it is affine in x and y.
  Vec3 toWorld(const Vec3& screen) const;
  Vec3 eye() const { return eye_; }
  // Unit direction of the ray from the eye through a pixel.
  Vec3 rayDirection(Vec2 pixel) const;

 private:
  Vec3 eye_;
  glm::mat4 cameraToWorld_;
  glm::mat4 worldToCamera_;
  glm::mat4 projection_;
  float width_;
  float height_;
};

// Entry distance of a ray into a box (0 when the origin is inside), or nothing on a miss.
std::optional<float> rayEntry(const Vec3& origin, const Vec3& direction, const Aabb& box);

}  // namespace tess::engine

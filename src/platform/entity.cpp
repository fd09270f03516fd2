/*
 * Computes world transforms by climbing the parent links on every call, and keeps the tree's
 * ownership, activity and component bookkeeping. Rotation and scale changes refresh a per-entity
 * flag that lets position reads and writes skip matrices. A parent owns its children while the
 * link back is a plain pointer, so adopting and releasing update both. Component searches go
 * through a small per-entity memory that attaching wipes.
 */
#include "platform/entity.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

namespace tess {

Entity::Entity(Engine& engine, EntityId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

Entity::~Entity() = default;

glm::mat4 Entity::worldMatrix() const {
  // Applied right to left: scale, rotate, then translate, so this entity's own scale and rotation
  // leave its offset alone.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->worldMatrix() * local : local;
}

// Boards hang under parents that only translate (usually not even that), and the rules ask for
// positions many times a frame: such a chain is a sum of offsets, with no matrix to build. Null
// when some ancestor rotates or scales.
std::optional<Vec3> Entity::translationOffset(const Entity* e) {
  Vec3 offset(0.0f);
  for (; e; e = e->parent_) {
    if (!e->translationOnly_) return std::nullopt;
    offset += e->localPosition_;
  }
  return offset;
}

void Entity::noteTransformKind() {
  // The comparison is exact: a quaternion of (-1, 0, 0, 0) turns nothing yet fails it, which costs
  // only the slower matrix path.
  translationOnly_ = localRotation_ == Quat(1.0f, 0.0f, 0.0f, 0.0f) && localScale_ == Vec3(1.0f);
}

Entity::Lookup Entity::lookup(const void* key, bool (*is)(Component*)) const {
  for (const Lookup& l : lookups_)
    if (l.key == key) return l;
  Lookup found{key, nullptr, false};
  for (const auto& c : components_) {
    if (!is(c.get())) continue;
    if (found.first) {
      found.several = true;
      break;
    }
    found.first = c.get();
  }
  // Misses are stored too. The index runs 0, 1, 2, 3, 0, so a fifth type overwrites the oldest
  // slot.
  lookups_[nextLookup_] = found;
  nextLookup_ = static_cast<std::uint8_t>((nextLookup_ + 1) % kLookups);
  return found;
}

Vec3 Entity::position() const {
  if (!parent_) return localPosition_;
  // Starts at the parent, as an entity's own rotation and scale do not move its origin. Local (3,
  // 0, 0) under a root at (1, 2, 0) gives (4, 2, 0).
  if (const auto offset = translationOffset(parent_)) return localPosition_ + *offset;
  return Vec3(parent_->worldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Entity::setPosition(const Vec3& world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  if (const auto offset = translationOffset(parent_)) {
    localPosition_ = world - *offset;
    return;
  }
  localPosition_ = Vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(world, 1.0f));
}

Quat Entity::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Entity::setRotation(const Quat& world) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 Entity::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Entity* Entity::findChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name() == name) return c.get();
  return nullptr;
}

Entity& Entity::adoptChild(std::unique_ptr<Entity> child) {
  ++activityChanges_;
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<Entity> Entity::releaseChild(const Entity& child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  ++activityChanges_;
  // Moved out first, since erasing the slot would otherwise destroy the child.
  std::unique_ptr<Entity> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

bool Entity::activeInHierarchy() const {
  for (const Entity* e = this; e; e = e->parent_)
    if (!e->active_) return false;
  return true;
}

void Entity::attach(std::unique_ptr<Component> component) {
  // A cloned component still points at its source's entity until this line.
  component->entity_ = this;
  components_.push_back(std::move(component));
  for (Lookup& l : lookups_) l = Lookup{};  // a remembered miss may now be a hit
}

std::unique_ptr<Entity> Entity::cloneTree(const std::function<EntityId()>& nextId) const {
  auto copy = std::make_unique<Entity>(*engine_, nextId(), name_);
  copy->tag_ = tag_;
  copy->localPosition_ = localPosition_;
  copy->localRotation_ = localRotation_;
  copy->localScale_ = localScale_;
  // Copied by hand because the lines above bypass the setters that refresh it.
  copy->translationOnly_ = translationOnly_;
  copy->active_ = active_;
  for (const auto& c : components_) copy->attach(c->clone());
  for (const auto& child : children_) copy->adoptChild(child->cloneTree(nextId));
  return copy;
}

}  // namespace tess

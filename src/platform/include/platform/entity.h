#pragma once
// The entity tree. An entity has a name, one tag, a transform relative to its parent, ordered
// children, its own active flag and an ordered list of components. It takes part in calls,
// contacts, pointer picks and rendering only while it and every ancestor are active.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tess {

using EntityId = std::uint64_t;

class Entity {
 public:
  Entity(Engine& engine, EntityId id, std::string name);
  ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  EntityId id() const { return id_; }
  Engine& engine() const { return *engine_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Local transform, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& r) {
    localRotation_ = r;
    noteTransformKind();
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    noteTransformKind();
  }

  // World transform. With identity ancestors (the usual case for boards) world and local
  // positions are bit-identical, which keeps snapped positions exactly equal.
  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 lossyScale() const;
  glm::mat4 worldMatrix() const;

  Entity* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  Entity& child(std::size_t index) const { return *children_.at(index); }
  Entity* findChild(std::string_view name) const;
  // Appends a child (authoring and spawning); the child's transform stays local.
  Entity& adoptChild(std::unique_ptr<Entity> child);

  bool activeSelf() const { return active_; }
  void setActive(bool active) {
    if (active != active_) ++activityChanges_;
    active_ = active;
  }
  bool activeInHierarchy() const;

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  // The first component of type T (or derived from it) on this entity, or null. The engine and
  // the rules ask for the same few types of every entity every frame, so the answers are
  // remembered (a few per entity, no heap) and forgotten when a component is attached.
  template <class T>
  T* get() const {
    return static_cast<T*>(
        lookup(&kTypeKey<T>, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }).first);
  }
  // Calls fn(T&) for every component of type T (or derived from it), in order.
  template <class T, class Fn>
  void forEach(Fn&& fn) const {
    const Lookup found = lookup(&kTypeKey<T>, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    if (!found.first) return;
    fn(static_cast<T&>(*found.first));
    if (!found.several) return;
    bool past = false;
    for (const auto& c : components_) {
      if (c.get() == found.first) {
        past = true;
      } else if (past) {
        if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
      }
    }
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void attach(std::unique_ptr<Component> component);

  // Deep copy of this entity, its components and its subtree; ids come from `nextId`.
  std::unique_ptr<Entity> cloneTree(const std::function<EntityId()>& nextId) const;

  // Set by the engine once a destroy has been requested; the entity is freed at frame end.
  bool destroyPending() const { return destroyPending_; }
  void markDestroyPending() {
    destroyPending_ = true;
    ++activityChanges_;
  }

  // Counts every change that can make an entity stop or start taking part (activity, pending
  // destruction, a move in the tree) on this thread. While it stands still, an entity found
  // live stays live, so the engine's walks need not climb to the root again and again.
  static std::uint64_t activityChanges() { return activityChanges_; }

  // Detaches and returns the child that is `child`, or null when it is not a child.
  std::unique_ptr<Entity> releaseChild(const Entity& child);

 private:
  // One remembered answer of get<T>: the first component of the type and whether more follow.
  struct Lookup {
    const void* key = nullptr;
    Component* first = nullptr;
    bool several = false;
  };
  static constexpr std::size_t kLookups = 4;
  template <class T>
  static constexpr char kTypeKey = 0;  // its address names T

  Lookup lookup(const void* key, bool (*is)(Component*)) const;
  void noteTransformKind();
  // The world offset of `e` and its ancestors when none rotates or scales, else null.
  static std::optional<Vec3> translationOffset(const Entity* e);

  Engine* engine_;
  EntityId id_;
  std::string name_;
  std::string tag_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  Entity* parent_ = nullptr;
  std::vector<std::unique_ptr<Entity>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyPending_ = false;
  bool translationOnly_ = true;  // identity local rotation and unit local scale
  static inline thread_local std::uint64_t activityChanges_ = 0;
  mutable std::uint8_t nextLookup_ = 0;
  mutable Lookup lookups_[kLookups];
};

inline Engine& Component::engine() const {
  return entity_->engine();
}

}  // namespace tess

#pragma once
// A behaviour component: game code attached to one entity and called by the engine at fixed
// moments of the frame (see engine/world.h for the order). Hooks default to doing nothing.
#include <memory>

namespace tess {

class Engine;
class Entity;

class Component {
 public:
  Component() = default;
  Component(const Component&) = default;
  Component& operator=(const Component&) = default;
  virtual ~Component() = default;

  Entity& entity() const { return *entity_; }
  Engine& engine() const;

  // Called once, after every entity of the scene exists (or right after a spawn).
  virtual void onCreate() {}
  // Called every frame while the entity is active in the hierarchy.
  virtual void update() {}
  // Called every frame after routines, while the entity is active in the hierarchy.
  virtual void lateUpdate() {}

  // Box-collider contacts, recomputed every physics step; `other` is the other entity.
  virtual void onContactBegin(Entity& /*other*/) {}
  virtual void onContactStay(Entity& /*other*/) {}
  virtual void onContactEnd(Entity& /*other*/) {}

  // Pointer button 0: press over this entity, then a drag call every later frame while it is
  // held, then one release call in the frame it goes up, wherever the pointer is.
  virtual void onPointerPress() {}
  virtual void onPointerDrag() {}
  virtual void onPointerRelease() {}

  // Spawning copies a template entity together with its components.
  virtual std::unique_ptr<Component> clone() const = 0;

 private:
  friend class Entity;
  Entity* entity_ = nullptr;
};

// Gives a component its clone() through its copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace tess

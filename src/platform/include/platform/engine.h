#pragma once
// What game code may ask of the engine. engine::World implements it; components reach it
// through Component::engine().
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entity.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "platform/routine.h"

namespace tess {

struct PointerState {
  bool wentDown = false;  // button 0 went down in this frame
  bool wentUp = false;    // button 0 went up in this frame
  bool held = false;      // button 0 is down at the end of sampling
  Vec2 position{0.0f};    // pixels, origin bottom-left, y up
};

// Services of the host platform: a browser, a send action, the screen saver.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  virtual void openUrl(const std::string& url) = 0;
  virtual void share(const std::string& subject, const std::string& text) = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // ---- scenes ----
  // Requests a load; it takes effect at the start of the next frame.
  virtual void loadScene(std::string_view name) = 0;
  // Whether a load has been requested that the next frame will carry out.
  virtual bool loadPending() const = 0;
  virtual const std::string& activeSceneName() const = 0;
  // Marks a root entity to outlive scene loads.
  virtual void keepAcrossLoads(Entity& root) = 0;
  // Active entities with this tag, in scene order.
  virtual std::vector<Entity*> findWithTag(std::string_view tag) const = 0;
  // An entity by '/'-separated names from a root ("Levels/Level_3/Tile_2"), or null.
  virtual Entity* findByPath(std::string_view path) const = 0;
  // Visits the components of every entity of the world in scene order (persistent entities
  // first); stop by returning false. `activeOnly` skips inactive subtrees.
  virtual void visitComponents(const std::function<bool(Component&)>& visit, bool activeOnly) const = 0;
  // The one active component of type T, or null.
  template <class T>
  T* findComponent() const {
    T* found = nullptr;
    visitComponents(
        [&](Component& c) {
          found = dynamic_cast<T*>(&c);
          return found == nullptr;
        },
        true);
    return found;
  }
  // An entity that still exists, or null once it has been destroyed.
  virtual Entity* resolve(EntityId id) const = 0;

  // ---- authoring (scene builders) ----
  virtual Entity& createEntity(std::string name, Entity* parent = nullptr) = 0;
  // A template lives outside the scene tree: never called, never drawn, only copied by spawn.
  // It belongs to the scene being built and goes with it.
  virtual Entity& createTemplate(std::string name) = 0;

  // ---- spawning and destruction ----
  // A copy of the template as a new root of the active scene; its creation calls run now.
  virtual Entity& spawn(const Entity& templ, const Vec3& position, const Quat& rotation) = 0;
  // Destroys at the end of this frame (delay 0) or at the end of the first frame whose engine
  // time has passed the delay. Null is ignored.
  virtual void destroy(Entity* entity, float delaySeconds = 0.0f) = 0;

  // ---- time ----
  virtual double time() const = 0;      // engine seconds since the world started
  virtual float deltaTime() const = 0;  // this frame's elapsed seconds
  virtual std::uint64_t frame() const = 0;

  // ---- routines and delayed calls (owned by a component, dropped with it) ----
  virtual void startRoutine(Component& owner, Routine routine) = 0;
  // A delayed call of `call` (a method of the owner bound by the caller, such as MainMenu).
  virtual void invoke(Component& owner, float delaySeconds, std::function<void()> call) = 0;

  // ---- input, camera, screen ----
  virtual const PointerState& pointer() const = 0;
  // World point to screen: x and y in pixels, z the depth along the camera's forward axis.
  virtual Vec3 worldToScreen(const Vec3& world) const = 0;
  // Screen point (pixels, depth) back to the world.
  virtual Vec3 screenToWorld(const Vec3& screen) const = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  virtual void setNeverSleep(bool on) = 0;
  virtual bool neverSleep() const = 0;

  // ---- persistence and platform ----
  virtual Prefs& prefs() = 0;
  virtual PlatformServices& platform() = 0;
};

// A one-shot sound: a copy of `templ` at the carrier's position and rotation, gone after
// `lifetime` seconds.
inline Entity& spawnOneShot(Engine& engine, const Entity& templ, const Entity& at, float lifetime) {
  Entity& copy = engine.spawn(templ, at.position(), at.rotation());
  engine.destroy(&copy, lifetime);
  return copy;
}

}  // namespace tess

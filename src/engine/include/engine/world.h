#pragma once
// The engine runtime: owns the entity tree and runs one frame at a time.
//
// One frame, World::step(dt):
//   1. Scene switch (a load requested during the previous frame): old scene entities that do not
//      outlive loads are destroyed with their routines and delayed calls; the new scene is built;
//      then every creation call runs in authoring order.
//   2. Time advances by dt; the pointer is sampled.
//   3. Physics: falling bodies fall; contacts between active box colliders are recomputed;
//      begin / continue / end calls go to both entities' components.
//   4. Pointer: press, drag, release calls; buttons and sliders.
//   5. Per-frame calls of all active components.
//   6. Routines and delayed calls whose time has come, in order of due time.
//   7. Late per-frame calls of all active components.
//   8. End of frame: due destructions; the preferences store is flushed if it changed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::engine {

class PrefsStore;  // engine/prefs_store.h

// Receives the audio sources that start and stop playing; the desktop mixes them, tests record.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void started(const Entity& entity, const AudioSource& source) = 0;
  virtual void stopped(EntityId entity) = 0;
};

using SceneBuilder = std::function<void(Engine&)>;

class World final : public Engine {
 public:
  World();
  ~World() override;

  // ---- hosting ----
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  void setPrefs(std::unique_ptr<PrefsStore> store);
  void setPlatform(PlatformServices* services);  // null restores the recording default
  void setAudioSink(AudioSink* sink);            // null: sounds go nowhere
  void setScreenSize(int width, int height);
  // Pointer input for the next step (the backend or a script feeds it).
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp();
  void step(float dt);

  // ---- inspection (runner, renderer, tests) ----
  const std::vector<std::unique_ptr<Entity>>& roots() const;
  const std::string& pendingScene() const;  // empty when no load is requested
  const Camera* mainCamera() const;
  // One-shot copies spawned so far, by the clip of their audio source.
  const std::map<std::string, int>& spawnedSounds() const;
  PrefsStore& prefsStore();

  // ---- Engine ----
  void loadScene(std::string_view name) override;
  const std::string& activeSceneName() const override;
  void keepAcrossLoads(Entity& root) override;
  std::vector<Entity*> findWithTag(std::string_view tag) const override;
  Entity* findByPath(std::string_view path) const override;
  void visitComponents(const std::function<bool(Component&)>& visit, bool activeOnly) const override;
  Entity* resolve(EntityId id) const override;
  Entity& createEntity(std::string name, Entity* parent) override;
  Entity& createTemplate(std::string name) override;
  Entity& spawn(const Entity& templ, const Vec3& position, const Quat& rotation) override;
  void destroy(Entity* entity, float delaySeconds) override;
  double time() const override;
  float deltaTime() const override;
  std::uint64_t frame() const override;
  void startRoutine(Component& owner, Routine routine) override;
  void invoke(Component& owner, std::string method, float delaySeconds, std::function<void()> call) override;
  const PointerState& pointer() const override;
  Vec3 worldToScreen(const Vec3& world) const override;
  Vec3 screenToWorld(const Vec3& screen) const override;
  int screenWidth() const override;
  int screenHeight() const override;
  void setNeverSleep(bool on) override;
  bool neverSleep() const override;
  Prefs& prefs() override;
  PlatformServices& platform() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tess::engine

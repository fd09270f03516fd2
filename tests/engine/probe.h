#pragma once
// A component that records every engine call it gets, with optional hooks to act from inside
// a call, and a few scene helpers shared by the engine tests.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace tess::engine::testing {

struct Log {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
  // The lines that contain `part`, in order.
  std::vector<std::string> with(const std::string& part) const {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return out;
  }
  void clear() { lines.clear(); }
};

class Probe : public ComponentOf<Probe> {
 public:
  explicit Probe(Log* log = nullptr) : log_(log) {}

  std::function<void(Probe&)> created, updated, late, pressed, dragged, released;
  std::function<void(Probe&, Entity&)> began, stayed, ended;
  int counter = 0;  // state that a kept entity must carry across loads

  void onCreate() override { record("create", created); }
  void update() override { record("update", updated); }
  void lateUpdate() override { record("late", late); }
  void onPointerPress() override { record("press", pressed); }
  void onPointerDrag() override { record("drag", dragged); }
  void onPointerRelease() override { record("release", released); }
  void onContactBegin(Entity& other) override { record("begin " + other.name(), began, other); }
  void onContactStay(Entity& other) override { record("stay " + other.name(), stayed, other); }
  void onContactEnd(Entity& other) override { record("end " + other.name(), ended, other); }

 private:
  void record(const std::string& what, const std::function<void(Probe&)>& hook) {
    if (log_) log_->add(entity().name() + " " + what);
    if (hook) hook(*this);
  }
  void record(const std::string& what, const std::function<void(Probe&, Entity&)>& hook, Entity& other) {
    if (log_) log_->add(entity().name() + " " + what);
    if (hook) hook(*this, other);
  }
  Log* log_;
};

// A camera 10 units above the origin looking straight down (screen up is world -Z).
inline Entity& addTopDownCamera(Engine& engine) {
  Entity& cam = engine.createEntity("Camera");
  cam.setPosition({0.0f, 10.0f, 0.0f});
  cam.setRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(1.0f, 0.0f, 0.0f)));
  cam.add<Camera>();
  return cam;
}

inline constexpr float kFrame = 1.0f / 60.0f;

}  // namespace tess::engine::testing

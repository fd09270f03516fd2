#pragma once
// A real engine world holding the front end's scenes, with a platform that records what the
// menus hand to it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "content/menu_scenes.h"
#include "content/settings.h"
#include "engine/world.h"
#include "frontend/anim_manager.h"

namespace tess::testing {

class FakePlatform : public PlatformServices {
 public:
  void openUrl(const std::string& url) override { opened.push_back(url); }
  void share(const std::string& subject, const std::string& text) override {
    shared.emplace_back(subject, text);
  }
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> shared;
};

inline content::Settings testSettings() {
  content::Settings s;
  s.storeHost = "shop.test.org";
  s.packageId = "org.test.tessarin";
  s.developerName = "Test & Sons";
  s.quillmoorId = "org.test.quill";
  s.tandravelId = "org.test.tandra";
  return s;
}

class MenuWorld : public ::testing::Test {
 protected:
  // Powers of two keep engine time exact, so waits land on known frames.
  static constexpr float kDt = 1.0f / 64.0f;

  MenuWorld() {
    frontend::AnimManager::resetCounterForTests();
    world.setPlatform(&platform);
    world.setScreenSize(1280, 720);
    content::registerMenuScenes(world, testSettings());
  }

  void open(std::string_view scene) {
    world.loadScene(scene);
    world.step(kDt);
  }
  void steps(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // Steps until engine time reaches `t` (exactly, with kDt).
  void stepUntil(double t) {
    while (world.time() < t) world.step(kDt);
  }

  Entity& at(std::string_view path) {
    Entity* e = world.findByPath(path);
    EXPECT_NE(e, nullptr) << path;
    if (!e) throw std::runtime_error("no entity " + std::string(path));
    return *e;
  }
  template <class T>
  T& component(std::string_view path) {
    T* c = at(path).get<T>();
    if (!c) throw std::runtime_error("no such component on " + std::string(path));
    return *c;
  }

  // A press and release over the centre of a UI element, as a player clicks: two frames.
  void click(std::string_view path) {
    const ScreenRect r = component<UiElement>(path).screenRect(world.screenWidth(), world.screenHeight());
    world.pointerDown(r.centre());
    world.step(kDt);
    world.pointerUp();
    world.step(kDt);
  }

  // Live one-shot click copies in the scene.
  int clicksAlive() const {
    int n = 0;
    for (const auto& root : world.roots())
      if (const auto* s = root->get<AudioSource>(); s && s->clip == "click" && !root->destroyPending()) ++n;
    return n;
  }

  Prefs& prefs() { return world.prefs(); }

  FakePlatform platform;  // outlives the world that points to it
  engine::World world;
};

}  // namespace tess::testing

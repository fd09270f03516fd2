/*
 * Every button action first spawns the click, then either asks the engine for another scene by its
 * fixed name or hands a constructor-supplied address to the gate in links.h. Callers reach the
 * actions by button name through handler(), so the names in its table must match the names given
 * to it.
 */
#include "frontend/level_packs_manager.h"

#include "frontend/links.h"
#include "platform/engine.h"

namespace tess::frontend {

void LevelPacksManager::onCreate() {
  engine().setNeverSleep(true);
}

void LevelPacksManager::click() {
  spawnOneShot(engine(), *ButtonClick, entity(), 1.0f);
}

void LevelPacksManager::go(std::string_view scene) {
  click();
  engine().loadScene(scene);
}

void LevelPacksManager::BEGINNER_PACK() {
  go("BeginnerPack");
}
void LevelPacksManager::EASY_PACK() {
  go("EasyPack");
}
void LevelPacksManager::NORMAL_PACK() {
  go("NormalPack");
}
void LevelPacksManager::BACK() {
  go("MainMenu");
}

// The links leave the menu as it is: no scene change, nothing awaited.
void LevelPacksManager::Quillmoor() {
  // The click comes before the address is tested, so a page that is not https still clicks but
  // opens nothing.
  click();
  openSecureAddress(engine(), quillmoorPage_);
}

void LevelPacksManager::Tandravel() {
  click();
  openSecureAddress(engine(), tandravelPage_);
}

// Names match exactly, case included: "BACK" binds, "Back" gives an empty function, which throws
// if called. The returned function keeps a bare this, so it must not be called after the component
// is gone.
std::function<void()> LevelPacksManager::handler(std::string_view name) {
  using Method = void (LevelPacksManager::*)();
  static constexpr struct {
    std::string_view name;
    Method method;
  } kHandlers[] = {
      {"BEGINNER_PACK", &LevelPacksManager::BEGINNER_PACK}, {"EASY_PACK", &LevelPacksManager::EASY_PACK},
      {"NORMAL_PACK", &LevelPacksManager::NORMAL_PACK},     {"BACK", &LevelPacksManager::BACK},
      {"Quillmoor", &LevelPacksManager::Quillmoor},         {"Tandravel", &LevelPacksManager::Tandravel}};
  for (const auto& h : kHandlers)
    if (h.name == name) return [this, method = h.method] { (this->*method)(); };
  return {};
}

}  // namespace tess::frontend

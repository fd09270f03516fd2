#include "frontend/main_menu_manager.h"

#include "frontend/links.h"
#include "platform/engine.h"

namespace tess::frontend {

void MainMenuManager::onCreate() {
  engine().setNeverSleep(true);
  Prefs& prefs = engine().prefs();
  // A volume the player chose opens as chosen, 0 included, as soon as both are stored: waiting
  // for "FirstTime" alone would show the authored values again on the second visit and store
  // them over the player's choice. With neither stored, the authored values stand.
  if (prefs.getInt("FirstTime") == 1 || (prefs.hasFloat("Music") && prefs.hasFloat("Sound"))) {
    Music->value = prefs.getFloat("Music");
    Sound->value = prefs.getFloat("Sound");
  }
  // "FirstTime" is still written as it always was, so stores stay readable by every version.
  if (prefs.getFloat("Music") > 0.0f && prefs.getFloat("Sound") > 0.0f) prefs.setInt("FirstTime", 1);
}

void MainMenuManager::update() {
  // Written every frame: the music entity and every sound read these in their next frame.
  engine().prefs().setFloat("Music", Music->value);
  engine().prefs().setFloat("Sound", Sound->value);
}

void MainMenuManager::click(float lifetime) {
  spawnOneShot(engine(), *ButtonClick, entity(), lifetime);
}

void MainMenuManager::PLAY() {
  click(1.0f);
  engine().loadScene("LevelPacks");
}

void MainMenuManager::SETTINGS() {
  click(1.0f);
  SettingsPanel->setActive(true);
}

void MainMenuManager::BACK() {
  click(1.0f);
  SettingsPanel->setActive(false);
}

void MainMenuManager::RATE() {
  click(1.0f);
  openSecureAddress(engine(), body);
}

void MainMenuManager::SHARE() {
  // Shorter click: the platform's share sheet (here the clipboard) takes over at once.
  click(0.5f);
  engine().platform().share(subject, body);
}

void MainMenuManager::MORE_GAMES() {
  click(0.5f);
  openSecureAddress(engine(), developerPage_);
}

std::function<void()> MainMenuManager::handler(std::string_view name) {
  using Method = void (MainMenuManager::*)();
  static constexpr struct {
    std::string_view name;
    Method method;
  } kHandlers[] = {{"PLAY", &MainMenuManager::PLAY},   {"SETTINGS", &MainMenuManager::SETTINGS},
                   {"BACK", &MainMenuManager::BACK},   {"RATE", &MainMenuManager::RATE},
                   {"SHARE", &MainMenuManager::SHARE}, {"MORE_GAMES", &MainMenuManager::MORE_GAMES}};
  for (const auto& h : kHandlers)
    if (h.name == name) return [this, method = h.method] { (this->*method)(); };
  return {};
}

}  // namespace tess::frontend

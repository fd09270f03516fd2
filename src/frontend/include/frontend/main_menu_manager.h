#pragma once
// The main menu: volume settings kept in the preferences store, play, the settings panel, and
// the rate, share and more-games actions.
#include <functional>
#include <string>
#include <string_view>

#include "platform/builtins.h"
#include "platform/component.h"

namespace tess::frontend {

class MainMenuManager : public ComponentOf<MainMenuManager> {
 public:
  // The game's store page (rate, and the text that share sends) and the maker's developer page
  // (more games), built from the game's settings by the scene.
  MainMenuManager(std::string storePage, std::string developerPage)
      : body(std::move(storePage)), developerPage_(std::move(developerPage)) {}

  // ---- authored ----
  Entity* SettingsPanel = nullptr;
  Entity* ButtonClick = nullptr;  // template
  Slider* Music = nullptr;        // its authored value is the default music volume
  Slider* Sound = nullptr;        // its authored value is the default sound-effect volume

  void onCreate() override;
  void update() override;

  // ---- buttons ----
  void PLAY();
  void SETTINGS();
  void BACK();
  void RATE();
  void SHARE();
  void MORE_GAMES();

  // The handler a button named `name` binds to, or an empty function.
  std::function<void()> handler(std::string_view name);

  const std::string& shareSubject() const { return subject; }
  const std::string& shareText() const { return body; }

 private:
  void click(float lifetime);

  std::string subject = "Tessarin";
  std::string body;
  std::string developerPage_;
};

}  // namespace tess::frontend

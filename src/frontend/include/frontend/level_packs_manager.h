#pragma once
// The pack-choice menu: one button per pack, back to the main menu, and two links to the
// store pages of other games.
#include <functional>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace tess::frontend {

class LevelPacksManager : public ComponentOf<LevelPacksManager> {
 public:
  // The promoted games' store pages, built from the game's settings by the scene.
  LevelPacksManager(std::string quillmoorPage, std::string tandravelPage)
      : quillmoorPage_(std::move(quillmoorPage)), tandravelPage_(std::move(tandravelPage)) {}

  Entity* ButtonClick = nullptr;  // template, authored

  void onCreate() override;

  void BEGINNER_PACK();
  void EASY_PACK();
  void NORMAL_PACK();
  void BACK();
  void Quillmoor();
  void Tandravel();

  // The handler a button named `name` binds to, or an empty function.
  std::function<void()> handler(std::string_view name);

 private:
  void click();
  void go(std::string_view scene);

  std::string quillmoorPage_;
  std::string tandravelPage_;
};

}  // namespace tess::frontend

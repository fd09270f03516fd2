#include "frontend/pack_select_manager.h"

#include <charconv>

#include "platform/engine.h"

namespace tess::frontend {

std::string PackSelectManager::unlockKey(int level) const {
  return pack_->unlockKey(level);
}

void PackSelectManager::onCreate() {
  engine().setNeverSleep(true);
  // Every visit, so level 1 is open from the first frame even on a fresh install.
  engine().prefs().setInt(unlockKey(1), 1);
}

void PackSelectManager::update() {
  // The keys never change, so they are spelled once; the values are read afresh every frame,
  // so an unlock written anywhere shows on the next frame.
  while (unlockKeys_.size() < LevelsButton.size())
    unlockKeys_.push_back(unlockKey(static_cast<int>(unlockKeys_.size()) + 1));
  for (std::size_t i = 0; i < LevelsButton.size(); ++i) {
    const int unlocked = engine().prefs().getInt(unlockKeys_[i]);
    LevelsButton[i]->interactable = unlocked == 1;
  }
}

void PackSelectManager::click() {
  spawnOneShot(engine(), *ButtonClick, entity(), 1.0f);
}

void PackSelectManager::LEVEL(int n) {
  click();
  engine().prefs().setInt(pack_->levelKey, n);
  engine().loadScene(pack_->gameplayScene);
}

void PackSelectManager::BACK() {
  click();
  engine().loadScene("LevelPacks");
}

std::function<void()> PackSelectManager::handler(std::string_view name) {
  if (name == "BACK") return [this] { BACK(); };
  constexpr std::string_view kLevel = "LEVEL_";
  if (name.substr(0, kLevel.size()) != kLevel) return {};
  const std::string_view digits = name.substr(kLevel.size());
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Exactly the names LEVEL_1 .. LEVEL_50: no sign, no leading zero, nothing after the number.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' || n < 1 ||
      n > kMaxLevelHandler)
    return {};
  return [this, n] { LEVEL(n); };
}

}  // namespace tess::frontend

#pragma once
// The level-select menus of the three packs. One implementation, told apart by their pack in
// the pack registry: each keeps its level buttons interactable exactly while their unlock keys hold 1,
// and a level button stores its level and opens the pack's gameplay scene.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "packs/packs.h"
#include "platform/builtins.h"
#include "platform/component.h"

namespace tess::frontend {

class PackSelectManager : public Component {
 public:
  // Level handlers exist for these numbers whatever the pack holds.
  static constexpr int kMaxLevelHandler = 50;

  explicit PackSelectManager(const packs::PackInfo& pack) : pack_(&pack) {}

  // ---- authored ----
  Entity* ButtonClick = nullptr;      // template
  std::vector<Button*> LevelsButton;  // entry i is the button of level i+1

  void onCreate() override;
  void update() override;

  // LEVEL_<n>: stores n as the pack's current level and opens its gameplay scene. It tests
  // nothing; the button's interactable flag is the only gate.
  void LEVEL(int n);
  void BACK();

  // The handler a button named `name` binds to ("LEVEL_7", "BACK"), or an empty function.
  std::function<void()> handler(std::string_view name);

  const packs::PackInfo& pack() const { return *pack_; }
  std::string unlockKey(int level) const;

 private:
  void click();

  const packs::PackInfo* pack_;
  std::vector<std::string> unlockKeys_;  // entry i is level i+1's
};

class BeginnerPackManager : public ComponentOf<BeginnerPackManager, PackSelectManager> {
 public:
  BeginnerPackManager() : ComponentOf(packs::packInfo(packs::Pack::Beginner)) {}
};

class EasyPackManager : public ComponentOf<EasyPackManager, PackSelectManager> {
 public:
  EasyPackManager() : ComponentOf(packs::packInfo(packs::Pack::Easy)) {}
};

class NormalPackManager : public ComponentOf<NormalPackManager, PackSelectManager> {
 public:
  NormalPackManager() : ComponentOf(packs::packInfo(packs::Pack::Normal)) {}
};

}  // namespace tess::frontend

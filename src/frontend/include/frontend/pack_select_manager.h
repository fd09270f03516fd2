#pragma once
// The level-select menus of the three packs. One implementation, told apart by their pack's
// strings: each keeps its level buttons interactable exactly while their unlock keys hold 1,
// and a level button stores its level and opens the pack's gameplay scene.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/builtins.h"
#include "platform/component.h"

namespace tess::frontend {

struct PackStrings {
  std::string_view selectScene;    // "BeginnerPack"
  std::string_view unlockPrefix;   // "UnlockBeginnerLevel"
  std::string_view levelKey;       // "BeginnerLevelNo"
  std::string_view gameplayScene;  // "Beginner"
};

inline constexpr PackStrings kBeginnerPackStrings{"BeginnerPack", "UnlockBeginnerLevel", "BeginnerLevelNo",
                                                  "Beginner"};
inline constexpr PackStrings kEasyPackStrings{"EasyPack", "UnlockEasyLevel", "EasyLevelNo", "Easy"};
inline constexpr PackStrings kNormalPackStrings{"NormalPack", "UnlockNormalLevel", "NormalLevelNo", "Normal"};

class PackSelectManager : public Component {
 public:
  // Level handlers exist for these numbers whatever the pack holds.
  static constexpr int kMaxLevelHandler = 50;

  explicit PackSelectManager(const PackStrings& pack) : pack_(&pack) {}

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

  const PackStrings& pack() const { return *pack_; }
  std::string unlockKey(int level) const;

 private:
  void click();

  const PackStrings* pack_;
};

class BeginnerPackManager : public ComponentOf<BeginnerPackManager, PackSelectManager> {
 public:
  BeginnerPackManager() : ComponentOf(kBeginnerPackStrings) {}
};

class EasyPackManager : public ComponentOf<EasyPackManager, PackSelectManager> {
 public:
  EasyPackManager() : ComponentOf(kEasyPackStrings) {}
};

class NormalPackManager : public ComponentOf<NormalPackManager, PackSelectManager> {
 public:
  NormalPackManager() : ComponentOf(kNormalPackStrings) {}
};

}  // namespace tess::frontend

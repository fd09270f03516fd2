#pragma once
// Lets the player pick a movable tile up, drag it over the board and let it go. Only inside a
// gameplay scene whose level is not complete; where the tile comes to rest is decided by the
// contact components and the level rule.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace tess::play {

class BeginnerLevelManager;
class EasyLevelManager;
class NormalLevelManager;

class MoveWithMouse : public ComponentOf<MoveWithMouse> {
 public:
  bool Move = false;            // held: from a press to the next release
  Entity* PickSound = nullptr;  // template

  void onCreate() override;
  void onPointerPress() override;
  void onPointerDrag() override;
  void onPointerRelease() override;
  void lateUpdate() override;

  std::int32_t scrnHeight() const { return ScrnHeight; }

 private:
  bool playing() const;

  Vec3 screenPoint{0.0f};
  Vec3 offset{0.0f};
  BeginnerLevelManager* BLM = nullptr;
  EasyLevelManager* ELM = nullptr;
  NormalLevelManager* NLM = nullptr;
  std::string ActiveScene;
  std::int32_t ScrnHeight = 0;
};

}  // namespace tess::play

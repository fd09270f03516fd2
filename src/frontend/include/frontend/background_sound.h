#pragma once
// The intro's music entity: one per run. It survives every scene load, keeps the music at the
// stored volume "Music" and opens the main menu two seconds after it is created.
#include "platform/component.h"

namespace tess::frontend {

inline constexpr float kIntroSeconds = 2.0f;

class BackgroundSound : public ComponentOf<BackgroundSound> {
 public:
  void onCreate() override;
  // Every frame, not on creation: until the first frame the authored volume applies.
  void update() override;

  // The delayed call of the intro.
  void MainMenu();
};

}  // namespace tess::frontend

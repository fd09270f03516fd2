#pragma once
// Keeps its entity's audio source at the stored sound-effect volume "Sound", read afresh every
// frame so a change in the settings reaches every sound within one frame.
#include "platform/component.h"

namespace tess::play {

class SoundManager : public ComponentOf<SoundManager> {
 public:
  void onCreate() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};

}  // namespace tess::play

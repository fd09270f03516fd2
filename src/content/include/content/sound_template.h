#pragma once
// The one-shot sound templates every scene spawns copies of (button clicks, claps, pick-ups,
// drops): each copy plays its clip on creation at the stored sound-effect volume "Sound".
#include <string>

#include "platform/builtins.h"
#include "platform/engine.h"
#include "play/sound_manager.h"

namespace tess::content {

inline Entity& soundTemplate(Engine& engine, const std::string& name, const std::string& clip) {
  Entity& templ = engine.createTemplate(name);
  auto& source = templ.add<AudioSource>();
  source.clip = clip;
  source.playOnCreate = true;
  templ.add<play::SoundManager>();
  return templ;
}

}  // namespace tess::content

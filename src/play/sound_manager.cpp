/*
 * Writes the stored volume to the entity's AudioSource; an entity without one is skipped.
 */
#include "play/sound_manager.h"

#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::play {

void SoundManager::apply() {
  if (auto* source = entity().get<AudioSource>()) source->volume = engine().prefs().getFloat("Sound");
}

}  // namespace tess::play

#include "frontend/background_sound.h"

#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::frontend {

void BackgroundSound::onCreate() {
  // The count includes this entity, so a second intro (or two music entities in one scene)
  // leaves only the music that is already playing.
  if (engine().findWithTag("Background").size() >= 2) {
    engine().destroy(&entity());
    return;
  }
  engine().keepAcrossLoads(entity());
  engine().invoke(*this, kIntroSeconds, [this] { MainMenu(); });
}

void BackgroundSound::update() {
  entity().get<AudioSource>()->volume = engine().prefs().getFloat("Music");
}

void BackgroundSound::MainMenu() {
  engine().loadScene("MainMenu");
}

}  // namespace tess::frontend

#pragma once
// Where tiles come to rest once the pointer is up: tray-cell and slot snaps, returns home, the
// slot pull, and the drop sound. Each keeps its own pointer-held flag, updated in its own
// per-frame call, so nothing snaps while the player holds the pointer down anywhere.
#include "platform/component.h"
#include "platform/math.h"

namespace tess::play {

// Tracks button 0 as of this component's last per-frame call: set when it went down, then
// cleared when it went up (a press and release within one frame leave it false).
void updatePressFlag(bool& isPress, const Component& owner);

// On every movable tile.
class MovebleObjectManager : public ComponentOf<MovebleObjectManager> {
 public:
  void onCreate() override;
  void update() override;
  void onContactBegin(Entity& other) override { contact(other); }
  void onContactStay(Entity& other) override { contact(other); }
  void onContactEnd(Entity& other) override { contact(other); }

  const Vec3& lastTrayPosition() const { return tempPos; }
  const Vec3& startPosition() const { return StartingPos; }

 private:
  void contact(Entity& other);

  Vec3 tempPos{0.0f};
  Vec3 StartingPos{0.0f};
  bool IsPress = false;
};

// On every slot: pulls a loose tile that touches it onto itself.
class BlankObjectManager : public ComponentOf<BlankObjectManager> {
 public:
  void update() override;
  void onContactBegin(Entity& other) override { pull(other); }
  void onContactStay(Entity& other) override { pull(other); }

 private:
  void pull(Entity& other);

  bool IsPress = false;
};

// Plays the drop sound when a tile touches its entity.
class DropSound : public ComponentOf<DropSound> {
 public:
  Entity* DropSoundClip = nullptr;  // template

  void update() override;
  void onContactBegin(Entity& other) override;

 private:
  bool IsPress = false;
};

}  // namespace tess::play

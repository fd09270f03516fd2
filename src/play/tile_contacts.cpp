/*
 * Settles released tiles by writing positions from contact callbacks. Each component refreshes its
 * own held flag in update, and its contact handler does nothing while that flag is set. Tray
 * contacts also record a resting place in tempPos, which later contacts and the area check fall
 * back to.
 */
#include "play/tile_contacts.h"

#include "platform/engine.h"
#include "play/tile.h"

namespace tess::play {

void updatePressFlag(bool& isPress, const Component& owner) {
  const PointerState& pointer = owner.engine().pointer();
  if (pointer.wentDown) isPress = true;
  if (pointer.wentUp) isPress = false;
}

void MovebleObjectManager::onCreate() {
  tempPos = entity().position();
  StartingPos = tempPos;
}

void MovebleObjectManager::update() {
  updatePressFlag(IsPress, *this);
  // Strict comparisons: a tile exactly on an edge of the area stays. Height plays no part.
  const Vec3 p = entity().position();
  const bool outside = p.x > kAreaMaxX || p.x < kAreaMinX || p.z > kAreaMaxZ || p.z < kAreaMinZ;
  if (outside && !IsPress) entity().setPosition(tempPos);
}

void MovebleObjectManager::contact(Entity& other) {
  if (IsPress) return;
  // The first matching tag acts.
  const std::string& tag = other.tag();
  if (tag == kTagDummyCube) {
    entity().setPosition(other.position());
    // Among contacts, only a tray cell updates this, so a tile that leaves a slot and meets a
    // placed tile returns to its last tray cell, or to its start if it had none.
    tempPos = entity().position();
  } else if (tag == kTagMoveble) {
    entity().setPosition(StartingPos);
  } else if (tag == kTagStatic) {
    entity().setPosition(tempPos);
  } else if (tag == kTagBlank) {
    entity().setPosition(other.position());
  }
}

void BlankObjectManager::update() {
  updatePressFlag(IsPress, *this);
}

void BlankObjectManager::pull(Entity& other) {
  // Placed tiles ("StaticObject") are not pulled.
  if (other.tag() == kTagMoveble && !IsPress) other.setPosition(entity().position());
}

void DropSound::update() {
  updatePressFlag(IsPress, *this);
}

void DropSound::onContactBegin(Entity& other) {
  const bool tile = other.tag() == kTagMoveble || other.tag() == kTagStatic;
  if (tile && !IsPress && DropSoundClip) spawnOneShot(engine(), *DropSoundClip, entity(), 1.0f);
}

}  // namespace tess::play

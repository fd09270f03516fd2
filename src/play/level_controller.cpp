#include "play/level_controller.h"

#include <algorithm>

#include "play/tile.h"
#include "play/tile_contacts.h"

namespace tess::play {

bool tileOnSlot(const LevelObjectSet& set, std::size_t tile, std::size_t slot) {
  const Entity* t = tile < set.MovebleObject.size() ? set.MovebleObject[tile] : nullptr;
  const Entity* s = slot < set.BlankObject.size() ? set.BlankObject[slot] : nullptr;
  return t && s && samePlace(*t, *s);
}

int LevelController::storedLevel() const {
  return engine().prefs().getInt(pack_->levelKey);
}

const LevelObjectSet* LevelController::currentSet() const {
  const rules::LevelRow* row = pack_->row(storedLevel());
  if (!row) return nullptr;
  auto it = LevelSets.find(row->objectSet);
  return it == LevelSets.end() ? nullptr : &it->second;
}

LevelObjectSet* LevelController::levelSet(const std::string& name) {
  auto it = LevelSets.find(name);
  return it == LevelSets.end() ? nullptr : &it->second;
}

void LevelController::addRule(RuleEntry entry) {
  for (RuleEntry& existing : rules_)
    if (existing.level == entry.level) {
      existing = std::move(entry);
      return;
    }
  rules_.push_back(std::move(entry));
}

void LevelController::onCreate() {
  engine().setNeverSleep(true);
}

void LevelController::update() {
  const int shown = storedLevel();
  if (LevelNoText) {
    const std::string count =
        pack_->fixedLevelCountText ? std::to_string(pack_->levelCount) : std::to_string(Levels.size());
    LevelNoText->text = std::to_string(shown) + " / " + count;
  }

  updatePressFlag(IsPress, *this);

  // The stored level is read afresh every frame, never kept from one to the next; nothing in
  // this loop writes it, so one read serves every root.
  for (std::size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i]) Levels[i]->setActive(shown == static_cast<int>(i) + 1);
}

void LevelController::lateUpdate() {
  // A board that is being left is not judged: in the frame NEXT leaves a pack's last level the
  // board is still solved and LevelComplete already cleared, so it would complete a second time.
  if (engine().loadPending()) return;
  // One test per level, none an alternative of another; a rule never changes the stored level,
  // so at most one runs, and one read of it serves every test.
  const int stored = storedLevel();
  for (int n = 1; n <= pack_->levelCount; ++n) {
    if (stored != n || LevelComplete) continue;
    for (const RuleEntry& entry : rules_) {
      if (entry.level != n) continue;
      if (entry.rule) entry.rule(*this);
      break;
    }
  }
}

void LevelController::completionPath(LevelObjectSet& set, const std::string& unlockKey, std::size_t tiles) {
  LevelComplete = true;
  engine().startRoutine(*this, NextButtonActive(1.0f));
  engine().prefs().setInt(unlockKey, 1);

  const std::size_t count = std::min(tiles, set.MovebleObject.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (Entity* tile = set.MovebleObject[i]) showOnly(*tile, pack_->completionLook);
    if (i < set.BlankObject.size() && set.BlankObject[i]) set.BlankObject[i]->setActive(false);
  }
  for (Entity* fixed : set.StaticObject) {
    if (!fixed) continue;
    setChildActive(*fixed, kIdleLook, false);
    setChildActive(*fixed, kRightLook, true);
  }
  EFFECTS();
}

// Both passes only write looks, tags and collider sizes, never a place, and every match writes
// the same: so each tile's place is read once and its first match is all that counts.
void LevelController::trayPass(LevelObjectSet& set) {
  if (IsPress) return;
  for (Entity* tile : set.MovebleObject) {
    if (!tile) continue;
    const Vec3 place = tile->position();
    for (const Entity* cell : set.DummyObject) {
      if (!cell || !positionsEqual(place, cell->position())) continue;
      setLooks(*tile, true, false, false, false);
      tile->setTag(kTagMoveble);
      setColliderSize(*tile, kLooseSize);
      break;
    }
  }
}

void LevelController::slotPass(LevelObjectSet& set) {
  if (IsPress) return;
  // The inner bound is the number of movable tiles, not of slots: a slot beyond it is never seen.
  const std::size_t m = set.MovebleObject.size();
  const std::size_t slots = std::min(m, set.BlankObject.size());
  for (Entity* tile : set.MovebleObject) {
    if (!tile) continue;
    const Vec3 place = tile->position();
    for (std::size_t j = 0; j < slots; ++j) {
      const Entity* slot = set.BlankObject[j];
      if (!slot || !positionsEqual(place, slot->position())) continue;
      setLooks(*tile, false, false, false, true);
      tile->setTag(kTagStatic);
      setColliderSize(*tile, kPlacedSize);
      break;
    }
  }
}

Routine LevelController::NextButtonActive(float waitTime) {
  co_await WaitSeconds{waitTime};
  if (NextButton) NextButton->setActive(true);
}

void LevelController::EFFECTS() {
  // Authored lists should already be long enough; growing them keeps every copy reachable by
  // NEXT instead of leaking it for the rest of the scene.
  if (Clap.empty()) Clap.resize(1);
  if (ParticleObject.size() < Particle.size()) ParticleObject.resize(Particle.size());

  if (ClapSound) Clap[0] = engine().spawn(*ClapSound, entity().position(), entity().rotation()).id();
  for (std::size_t i = 0; i < Particle.size(); ++i) {
    const Entity* templ = Particle[i];
    if (!templ) continue;
    ParticleObject[i] = engine().spawn(*templ, templ->position(), templ->rotation()).id();
  }
}

void LevelController::click() {
  if (ButtonClick) spawnOneShot(engine(), *ButtonClick, entity(), 1.0f);
}

void LevelController::NEXT() {
  click();
  const int bound = pack_->nextBoundFromLevels ? static_cast<int>(Levels.size()) : pack_->levelCount;
  if (storedLevel() < bound)
    engine().prefs().setInt(pack_->levelKey, storedLevel() + 1);
  else
    engine().loadScene(pack_->selectScene);  // a deferred load: the steps below still run

  if (NextButton) NextButton->setActive(false);
  LevelComplete = false;
  const std::size_t copies = std::min(Particle.size(), ParticleObject.size());
  for (std::size_t i = 0; i < copies; ++i)
    if (ParticleObject[i]) engine().destroy(engine().resolve(*ParticleObject[i]));
  if (!Clap.empty() && Clap[0]) engine().destroy(engine().resolve(*Clap[0]));
}

void LevelController::RETRY() {
  click();
  engine().loadScene(pack_->gameplayScene);
}

void LevelController::BACK() {
  click();
  engine().loadScene(pack_->selectScene);
}

}  // namespace tess::play

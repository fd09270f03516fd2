#include "play/move_with_mouse.h"

#include "platform/engine.h"
#include "play/level_controller.h"
#include "play/tile.h"

namespace tess::play {

void MoveWithMouse::onCreate() {
  BLM = engine().findComponent<BeginnerLevelManager>();
  ELM = engine().findComponent<EasyLevelManager>();
  NLM = engine().findComponent<NormalLevelManager>();
  ActiveScene = engine().activeSceneName();
  // Whole pixels, product first: 1999 px gives 299, not 299.85. In 64 bits, so no screen height
  // overflows the product.
  ScrnHeight = static_cast<std::int32_t>(std::int64_t{engine().screenHeight()} * 15 / 100);
}

bool MoveWithMouse::playing() const {
  // The name is tested first, so the controllers of the other packs are never touched.
  using packs::Pack;
  using packs::packInfo;
  if (ActiveScene == packInfo(Pack::Beginner).gameplayScene && BLM && !BLM->LevelComplete) return true;
  if (ActiveScene == packInfo(Pack::Easy).gameplayScene && ELM && !ELM->LevelComplete) return true;
  if (ActiveScene == packInfo(Pack::Normal).gameplayScene && NLM && !NLM->LevelComplete) return true;
  return false;
}

void MoveWithMouse::onPointerPress() {
  if (!playing()) return;
  Move = true;
  const Vec3 p = entity().position();
  screenPoint = engine().worldToScreen(p);
  // Measured with the pointer lowered, so the tile rides ScrnHeight pixels above the finger
  // from the first drag on.
  const Vec2 m = engine().pointer().position;
  const Vec3 w = engine().screenToWorld(Vec3(m.x, m.y - static_cast<float>(ScrnHeight), screenPoint.z));
  offset = p - w;
  showOnly(entity(), kMovedLook);
  if (PickSound) spawnOneShot(engine(), *PickSound, entity(), 1.0f);
}

void MoveWithMouse::onPointerDrag() {
  if (!playing() || !Move) return;
  const Vec2 m = engine().pointer().position;
  entity().setPosition(engine().screenToWorld(Vec3(m.x, m.y, screenPoint.z)) + offset);
}

void MoveWithMouse::onPointerRelease() {
  if (!playing()) return;
  Move = false;
}

void MoveWithMouse::lateUpdate() {
  if (!playing() || !Move) return;
  Vec3 p = entity().position();
  p.y = kHoverHeight;
  entity().setPosition(p);
}

}  // namespace tess::play

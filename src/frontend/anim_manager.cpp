#include "frontend/anim_manager.h"

#include "platform/engine.h"

namespace tess::frontend {
namespace {

// Children 1 to 4 of a tile are IdleLook, RightLook, WrongLook and MovedLook.
constexpr std::size_t kIdleLook = 1;
constexpr std::size_t kRightLook = 2;
constexpr std::size_t kMovedLook = 4;

void showLook(Entity& tile, std::size_t look) {
  for (std::size_t child = 1; child <= 4; ++child) tile.child(child).setActive(child == look);
}

}  // namespace

int AnimManager::counter = 0;

bool& AnimManager::flightFlag(std::size_t k) {
  bool* const flags[kTiles] = {&Move_0, &Move_1, &Move_2, &Move_3, &Move_4, &Move_5};
  return *flags[k];
}

bool AnimManager::flying(std::size_t k) const {
  const bool flags[kTiles] = {Move_0, Move_1, Move_2, Move_3, Move_4, Move_5};
  return flags[k];
}

void AnimManager::onCreate() {
  ++counter;
  for (std::size_t i = 0; i < Move.size(); ++i) {
    MoveStartingPos[i] = Move[i]->position();
    BlankStartingPos[i] = Blank[i]->position();
  }
  if (counter <= 1) {
    engine().startRoutine(*this, ActiveAnimation(1.0f));
    return;
  }
  // A later visit of the run: straight to the final picture.
  PlayButton->setActive(true);
  SettingsButton->setActive(true);
  for (std::size_t i = 0; i < Move.size(); ++i) {
    Move[i]->setPosition(Blank[i]->position());
    Blank[i]->setActive(false);
    showLook(*Move[i], kMovedLook);
  }
}

void AnimManager::update() {
  if (counter > 1) return;

  for (std::size_t k = 0; k < kTiles; ++k) {
    if (!flightFlag(k)) continue;
    // moveTowards lands exactly on the slot when it is within reach, so a long frame never
    // carries a tile past it.
    Move[k]->setPosition(
        moveTowards(Move[k]->position(), Blank[k]->position(), engine().deltaTime() * kSpeed));
    break;
  }

  // Each landed tile passes the flight on again every frame it stays on its slot, so after the
  // tests only the tile after the last landed one flies.
  for (std::size_t k = 0; k < kTiles; ++k) {
    if (!positionsEqual(Move[k]->position(), Blank[k]->position()) || AnimComp) continue;
    if (k + 1 < kTiles) {
      flightFlag(k) = false;
      flightFlag(k + 1) = true;
      showLook(*Move[k], kRightLook);
      continue;
    }
    AnimComp = true;
    PlayButton->setActive(true);
    SettingsButton->setActive(true);
    flightFlag(k) = false;
    showLook(*Move[k], kRightLook);
    engine().startRoutine(*this, CompleteAnimation(0.1f));
  }
}

Routine AnimManager::ActiveAnimation(float waitTime) {
  co_await WaitSeconds{waitTime};
  Move_0 = true;
  AnimComp = false;
}

Routine AnimManager::CompleteAnimation(float waitTime) {
  co_await WaitSeconds{waitTime};
  for (std::size_t i = 0; i < Blank.size(); ++i) {
    Blank[i]->setActive(false);
    showLook(*Move[i], kMovedLook);
  }
  engine().startRoutine(*this, ReActiveAnimation(1.0f));
}

Routine AnimManager::ReActiveAnimation(float waitTime) {
  co_await WaitSeconds{waitTime};
  for (std::size_t i = 0; i < Blank.size(); ++i) {
    Blank[i]->setActive(true);
    showLook(*Move[i], kIdleLook);
    Move[i]->setPosition(MoveStartingPos[i]);
    Blank[i]->setPosition(BlankStartingPos[i]);
  }
  engine().startRoutine(*this, ActiveAnimation(1.0f));
}

}  // namespace tess::frontend

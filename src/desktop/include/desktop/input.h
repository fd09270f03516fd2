#pragma once
// SDL mouse and touch events to the engine's pointer: button 0 is the left button or the first
// finger down, and positions turn from SDL's window points (origin top-left) into drawable
// pixels with the origin bottom-left, y up.
#include <SDL_events.h>

#include <optional>

#include "platform/math.h"

namespace tess::desktop {

struct PointerEvent {
  enum class Kind { Down, Move, Up } kind = Kind::Move;
  Vec2 position{0.0f};
};

class PointerInput {
 public:
  // Window size in points and drawable size in pixels (they differ on HiDPI screens).
  void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  std::optional<PointerEvent> translate(const SDL_Event& event);

  Vec2 position() const { return position_; }
  bool held() const { return held_; }

 private:
  Vec2 fromWindow(float x, float y) const;
  Vec2 scale_{1.0f};
  int width_ = 1, height_ = 1;
  Vec2 position_{-1.0f};
  bool held_ = false;
  std::optional<SDL_FingerID> finger_;
};

}  // namespace tess::desktop

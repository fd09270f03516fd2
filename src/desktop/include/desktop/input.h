#pragma once
// SDL mouse and touch events to the engine's pointer: button 0 is the left button or the first
// finger down, and positions turn from SDL's window points (origin top-left) into drawable
// pixels with the origin bottom-left, y up.
#include <SDL_events.h>

#include <cstdint>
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

// Drops a press that comes within a quarter second of a change of what the pointer can reach
// (a new scene, a panel opened or closed, a button that hid itself), and the release that ends
// it. Otherwise the second click of a double click on a button that changes the screen acts on
// whatever the new screen has in that place. Only the window's input goes through it: scripts
// and the headless runner keep their exact timing.
class ScreenChangeGuard {
 public:
  static constexpr double kQuietSeconds = 0.25;
  // After each frame: `screen` stands for what the pointer can reach now (screenSignature).
  void observe(std::uint64_t screen, double now);
  // Whether an event at `now` goes on to the world.
  bool admit(PointerEvent::Kind kind, double now);

 private:
  std::optional<std::uint64_t> screen_;
  double quietUntil_ = 0.0;
  bool dropping_ = false;  // a dropped press is held: its release goes too
};

}  // namespace tess::desktop

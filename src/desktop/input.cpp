/*
 * Turns SDL mouse and finger events into pointer events in drawable pixels, counted from the
 * bottom left, and holds back presses that follow a screen change too closely. The translation
 * scales by the sizes last stored, so these must be set before events are translated and again
 * after a resize. The guard works on its own state: one call notes the current screen and starts a
 * quiet period when it differs, the other judges each event by that period, so both need times
 * from the same clock.
 */
#include "desktop/input.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <utility>

namespace tess::desktop {

// Sizes of zero or less fall back to 1, or to a scale of 1, so nothing divides by zero. A window
// 1280 wide with a drawable 2560 wide gives a horizontal scale of 2.
void PointerInput::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  width_ = drawableWidth > 0 ? drawableWidth : 1;
  height_ = drawableHeight > 0 ? drawableHeight : 1;
  scale_ = Vec2(windowWidth > 0 ? static_cast<float>(width_) / static_cast<float>(windowWidth) : 1.0f,
                windowHeight > 0 ? static_cast<float>(height_) / static_cast<float>(windowHeight) : 1.0f);
}

// Window y runs down and the result runs up: at height 720 and scale 1, y 0 becomes 719 and y 719
// becomes 0.
Vec2 PointerInput::fromWindow(float x, float y) const {
  return {x * scale_.x, static_cast<float>(height_ - 1) - y * scale_.y};
}

std::optional<PointerEvent> PointerInput::translate(const SDL_Event& ev) {
  using Kind = PointerEvent::Kind;
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;  // touch comes as fingers
      position_ = fromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      return PointerEvent{Kind::Move, position_};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      position_ = fromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
      held_ = ev.type == SDL_MOUSEBUTTONDOWN;
      return PointerEvent{held_ ? Kind::Down : Kind::Up, position_};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // One finger drives the pointer; others are ignored until it lifts.
      if (ev.type == SDL_FINGERDOWN && !finger_) finger_ = ev.tfinger.fingerId;
      if (!finger_ || *finger_ != ev.tfinger.fingerId) return std::nullopt;
      // Finger positions are fractions of the window.
      position_ = Vec2(ev.tfinger.x * static_cast<float>(width_),
                       static_cast<float>(height_ - 1) - ev.tfinger.y * static_cast<float>(height_));
      // Released only after the id check, so lifting another finger leaves the driving one in
      // charge.
      if (ev.type == SDL_FINGERUP) finger_.reset();
      held_ = ev.type != SDL_FINGERUP;
      const Kind kind = ev.type == SDL_FINGERDOWN ? Kind::Down
                        : ev.type == SDL_FINGERUP ? Kind::Up
                                                  : Kind::Move;
      return PointerEvent{kind, position_};
    }
    default:
      return std::nullopt;
  }
}

void ScreenChangeGuard::observe(std::uint64_t screen, double now) {
  if (screen_ != screen) quietUntil_ = now + kQuietSeconds;
  screen_ = screen;
}

bool ScreenChangeGuard::admit(PointerEvent::Kind kind, double now) {
  switch (kind) {
    case PointerEvent::Kind::Down:
      // Remembered so that the release of a refused press is refused too; otherwise an Up would
      // arrive without its Down.
      dropping_ = now < quietUntil_;
      return !dropping_;
    case PointerEvent::Kind::Up:
      return !std::exchange(dropping_, false);
    case PointerEvent::Kind::Move:
      break;
  }
  return true;
}

}  // namespace tess::desktop

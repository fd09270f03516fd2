/*
 * Feeds hand-made SDL events to PointerInput and times to ScreenChangeGuard, without opening a
 * window. PointerInput turns mouse and finger events into one stream of pointer events, and yields
 * nothing for those it ignores. ScreenChangeGuard is told which screen is showing through observe,
 * then decides through admit whether a press or release counts. Both keep state between calls, so
 * the order of the calls within a test matters.
 */
#include "desktop/input.h"

#include <gtest/gtest.h>

namespace tess::desktop {
namespace {

// The event is zeroed first, so fields not set here read as 0. The default for which, 0, stands
// for an ordinary mouse; passing SDL_TOUCH_MOUSEID marks an event SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not in pixels as for the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The scale is applied before the flip: x 10 becomes 20, and y 0 becomes 720 - 1 - 0 = 719. For
// the move, y 359 becomes 718 and then 719 - 718 = 1.
TEST(PointerInput, FlipsYToBottomLeftOriginInDrawablePixels) {
  PointerInput in;
  in.setSizes(640, 360, 1280, 720);  // a HiDPI window: two pixels per point
  const auto down = in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, PointerEvent::Kind::Down);
  EXPECT_EQ(down->position, Vec2(20.0f, 719.0f));
  EXPECT_TRUE(in.held());
  const auto move = in.translate(mouseMotion(320, 359));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->position, Vec2(640.0f, 1.0f));
  const auto up = in.translate(mouseButton(SDL_MOUSEBUTTONUP, 320, 359));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, PointerEvent::Kind::Up);
  EXPECT_FALSE(in.held());
}

TEST(PointerInput, IgnoresOtherButtonsAndMouseEventsMadeFromTouch) {
  PointerInput in;
  in.setSizes(800, 600, 800, 600);
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
  // The same touch also arrives as finger events, so taking this one as well would press twice.
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(in.translate(mouseMotion(5, 5, SDL_TOUCH_MOUSEID)));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(in.translate(key));
}

// Fractions are scaled by the drawable size and then flipped: (0.25, 0.5) in 800x600 gives x 200
// and y 599 - 300 = 299. The finger id decides who drives, so finger 8 is ignored while finger 7
// is down.
TEST(PointerInput, FirstFingerDrivesThePointer) {
  PointerInput in;
  in.setSizes(800, 600, 800, 600);
  const auto down = in.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.0f));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, PointerEvent::Kind::Down);
  EXPECT_EQ(down->position, Vec2(400.0f, 599.0f));
  EXPECT_FALSE(in.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)));  // a second finger
  EXPECT_FALSE(in.translate(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f)));
  const auto move = in.translate(finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->position, Vec2(200.0f, 299.0f));
  const auto up = in.translate(finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, PointerEvent::Kind::Up);
  // Once it lifts, the next finger down takes over.
  EXPECT_TRUE(in.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)));
}

using Kind = PointerEvent::Kind;

TEST(ScreenChangeGuard, APressSoonAfterTheScreenChangedGoesWithItsRelease) {
  ScreenChangeGuard guard;
  guard.observe(1, 0.0);
  guard.observe(2, 10.0);  // a click changed the screen
  const struct {
    Kind kind;
    double at;
    bool admitted;
  } events[] = {
      {Kind::Down, 10.1, false}, {Kind::Move, 10.12, true},
      {Kind::Up, 10.15, false},                           // the double click's second
      {Kind::Down, 10.26, true}, {Kind::Up, 10.3, true},  // a quarter second later a press counts
  };
  // The events run through one guard in order. The press 0.1 s after the change is refused and its
  // release with it, while the press at 0.26 s is admitted.
  for (const auto& e : events) EXPECT_EQ(guard.admit(e.kind, e.at), e.admitted) << e.at;
}

// Observing the same screen again does not start a new quiet time: the press comes just 0.01 s
// after the second call and still counts.
TEST(ScreenChangeGuard, AnUnchangedScreenLetsEveryPressThrough) {
  ScreenChangeGuard guard;
  guard.observe(7, 0.0);
  guard.observe(7, 5.0);
  EXPECT_TRUE(guard.admit(Kind::Down, 5.01));
  EXPECT_TRUE(guard.admit(Kind::Up, 5.02));
}

TEST(ScreenChangeGuard, ThePressThatChangedTheScreenIsReleased) {
  ScreenChangeGuard guard;
  guard.observe(1, 0.0);
  ASSERT_TRUE(guard.admit(Kind::Down, 3.0));
  guard.observe(2, 3.05);  // a press that changes the screen while it is held
  // The release comes 0.05 s after the change, but follows its press, which was admitted. Refusing
  // it would leave the press without an end.
  EXPECT_TRUE(guard.admit(Kind::Up, 3.1));
}

}  // namespace
}  // namespace tess::desktop

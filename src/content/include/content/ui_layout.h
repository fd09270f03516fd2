#pragma once
// Places and looks every screen shares, in reference pixels of a 1280 x 720 screen.
#include "platform/builtins.h"

namespace tess::content {

// Back sits in the top-left corner of every screen, gameplay and menus alike.
inline constexpr UiRect kBackButtonRect{{0.0f, 1.0f}, {95.0f, -42.0f}, {150.0f, 60.0f}};
inline constexpr const char* kBackLabel = "Back";

// The way forward (the gameplay's Next) stands apart from every other button: alone in the
// top-right corner, larger, and light where the others are mid-blue, so it reads by lightness
// as well as hue.
inline constexpr UiRect kForwardButtonRect{{1.0f, 1.0f}, {-115.0f, -46.0f}, {190.0f, 70.0f}};
inline constexpr Vec4 kForwardColour{0.98f, 0.76f, 0.24f, 1.0f};
inline constexpr Vec4 kForwardInk{0.12f, 0.10f, 0.06f, 1.0f};

}  // namespace tess::content

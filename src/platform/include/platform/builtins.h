#pragma once
// Built-in data components. The engine and the backends read them; game code sets their fields.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace tess {

using Vec4 = glm::vec4;

// ---- physics -------------------------------------------------------------------------------

// Axis-aligned box. World size = size * the entity's world scale; rotation is ignored.
class BoxCollider : public ComponentOf<BoxCollider> {
 public:
  Vec3 size{1.0f};
  Vec3 center{0.0f};
};

// A body that falls until its centre reaches `restHeight` and then rests there. Moving the
// entity from code wakes it; a body teleported to the rest height simply stays at rest.
class FallingBody : public ComponentOf<FallingBody> {
 public:
  float restHeight = 0.0f;
  float gravity = 40.0f;  // world units per second squared
  float velocity = 0.0f;  // downwards, engine state
  bool atRest = true;     // engine state
};

// ---- camera --------------------------------------------------------------------------------

// Perspective camera looking along the entity's forward axis (-Z of its rotation).
class Camera : public ComponentOf<Camera> {
 public:
  float fovYDegrees = 40.0f;
  float nearClip = 0.1f;
  float farClip = 200.0f;
  Vec4 clearColour{0.12f, 0.13f, 0.17f, 1.0f};
  // Screens narrower than this aspect (width / height) widen the vertical view, so what fits
  // across at this aspect fits across any screen. 0 keeps the vertical view fixed.
  float fitAspect = 0.0f;
  // The vertical field of view on a screen of this aspect, in degrees.
  float fovYFor(float aspect) const {
    if (fitAspect <= 0.0f || aspect <= 0.0f || aspect >= fitAspect) return fovYDegrees;
    const float half = std::tan(glm::radians(fovYDegrees) * 0.5f) * fitAspect / aspect;
    return glm::degrees(2.0f * std::atan(half));
  }
};

// ---- audio ---------------------------------------------------------------------------------

// Clip ids name procedurally generated sounds: "music", "click", "pick", "drop", "clap".
class AudioSource : public ComponentOf<AudioSource> {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnCreate = false;
};

// ---- visuals -------------------------------------------------------------------------------

enum class Shape { Box, Plate };
// Marks beside colour, so looks stay apart for colour-blind players.
enum class Pattern { None, Tick, Cross, Outline, Dots };

class Visual : public ComponentOf<Visual> {
 public:
  Shape shape = Shape::Box;
  Vec3 size{1.0f, 0.4f, 1.0f};
  Vec4 colour{1.0f};
  Pattern pattern = Pattern::None;
};

// The 3D face text of a tile (its child 0): a decimal integer or one of "=", "+", "-", "*".
class FaceText : public ComponentOf<FaceText> {
 public:
  std::string text;
  Vec4 colour{0.1f, 0.1f, 0.12f, 1.0f};
  float height = 0.6f;  // world units
};

// A burst drawn by the renderer from the moment the entity appears.
class ParticleEmitter : public ComponentOf<ParticleEmitter> {
 public:
  int count = 80;
  Vec4 colour{1.0f, 0.85f, 0.3f, 1.0f};
  float speed = 4.0f;
  float lifetime = 1.6f;
};

// ---- UI ------------------------------------------------------------------------------------

// Screen placement in reference pixels of a 1280 x 720 screen: the centre sits at
// anchor * screen size + offset * uiScale, the size scales the same way.
struct UiRect {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset{0.0f, 0.0f};
  Vec2 size{200.0f, 56.0f};
  bool fillScreen = false;  // covers the whole screen, whatever its size (anchor, offset, size unused)
};

struct ScreenRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 centre() const { return (min + max) * 0.5f; }
};

inline constexpr float kUiReferenceHeight = 720.0f;

inline constexpr float kUiReferenceWidth = 1280.0f;

// Reference pixels to screen pixels: the layout is made for 1280 x 720 and keeps its shape on
// any screen, shrinking to fit the narrower side, so nothing anchored inside it leaves a
// screen narrower than 16:9.
inline float uiScale(int screenWidth, int screenHeight) {
  return std::min(static_cast<float>(screenWidth) / kUiReferenceWidth,
                  static_cast<float>(screenHeight) / kUiReferenceHeight);
}

inline ScreenRect placeRect(const UiRect& rect, int screenWidth, int screenHeight) {
  if (rect.fillScreen)
    return {Vec2(0.0f), Vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight))};
  const float scale = uiScale(screenWidth, screenHeight);
  const Vec2 centre = rect.anchor * Vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)) +
                      rect.offset * scale;
  const Vec2 half = rect.size * scale * 0.5f;
  return {centre - half, centre + half};
}

class UiElement : public Component {
 public:
  UiRect rect;
  ScreenRect screenRect(int screenWidth, int screenHeight) const {
    return placeRect(rect, screenWidth, screenHeight);
  }
  // Whether a press over this element is taken by it (panels and labels let it through).
  virtual bool takesPointer() const { return false; }
};

class Panel : public ComponentOf<Panel, UiElement> {
 public:
  Vec4 colour{0.08f, 0.09f, 0.12f, 0.92f};
  bool blocksPointer = true;  // a shown panel keeps presses from reaching what lies beneath
  bool takesPointer() const override { return blocksPointer; }
};

class TextLabel : public ComponentOf<TextLabel, UiElement> {
 public:
  std::string text;
  float fontSize = 32.0f;  // reference pixels
  Vec4 colour{0.95f, 0.95f, 0.97f, 1.0f};
};

class Button : public ComponentOf<Button, UiElement> {
 public:
  std::string label;
  bool interactable = true;
  std::function<void()> onClick;  // the bound handler
  Vec4 colour{0.25f, 0.55f, 0.85f, 1.0f};
  Vec4 labelColour{1.0f, 1.0f, 1.0f, 1.0f};
  bool takesPointer() const override { return true; }
};

class Slider : public ComponentOf<Slider, UiElement> {
 public:
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool takesPointer() const override { return true; }
  // The value the track gives at screen x (clamped to the range).
  float valueAt(float screenX, const ScreenRect& r) const {
    const float t = glm::clamp((screenX - r.min.x) / (r.max.x - r.min.x), 0.0f, 1.0f);
    return minValue + t * (maxValue - minValue);
  }
};

}  // namespace tess

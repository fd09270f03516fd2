#pragma once
// What one frame shows, read from an engine world: the camera, the solid visuals, the face texts,
// the particle emitters and the UI, each in scene order. Pure CPU work, so it can be tested
// without a window; the renderer turns it into vertex batches.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/builtins.h"
#include "platform/entity.h"

namespace tess::engine {
class World;
}

namespace tess::desktop {

// The main camera's matrices; the same maths as World::worldToScreen.
struct CameraFrame {
  bool valid = false;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  Vec3 eye{0.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  Vec4 clearColour{0.12f, 0.13f, 0.17f, 1.0f};
  // x, y in pixels (origin bottom-left), z the depth along the forward axis.
  Vec3 toScreen(const Vec3& world, int width, int height) const;
};
CameraFrame cameraFrame(const Camera* camera, int width, int height);

struct SolidItem {
  glm::mat4 model{1.0f};  // the entity's world transform
  Vec3 size{1.0f};
  Vec4 colour{1.0f};
  Shape shape = Shape::Box;
  Pattern pattern = Pattern::None;
  // A look of a tile in the air (held, or falling once let go): its shadow falls straight down,
  // on the spot where the tile will land.
  bool airborne = false;
};

// Face text lying on the top of its tile, read the way the camera looks at it.
struct FaceItem {
  std::string text;  // as shown ("*" drawn as a times sign, "-" as a minus sign)
  Vec3 centre{0.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};  // reading direction, in the top plane
  Vec3 up{0.0f, 0.0f, -1.0f};    // towards the top of the letters, in the top plane
  float height = 0.6f;
  float maxWidth = 0.0f;  // the tile's top width (0: no limit)
  Vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
};

struct EmitterItem {
  EntityId id = 0;
  Vec3 position{0.0f};
  ParticleEmitter emitter;
};

struct UiItem {
  enum class Kind { Panel, Label, Button, Slider } kind = Kind::Panel;
  EntityId id = 0;
  ScreenRect rect;
  float scale = 1.0f;  // uiScale of the screen
  Vec4 colour{1.0f};
  std::string text;
  float fontSize = 32.0f;  // labels, reference pixels
  bool interactable = true;
  Vec4 ink{1.0f};         // buttons: the label's colour
  float fraction = 0.0f;  // sliders: value within its range, 0 to 1
};

struct SceneFrame {
  CameraFrame camera;
  std::vector<SolidItem> solids;
  std::vector<FaceItem> faces;
  std::vector<EmitterItem> emitters;
  std::vector<UiItem> ui;
};

// A slot or tray cell that a tile in the air would touch where it lands is lit (kLandingMix of
// the way to white), so the player sees where a held tile will go before letting go.
inline constexpr float kLandingMix = 0.6f;
SceneFrame collectScene(const engine::World& world, int width, int height);

// Stands for what the pointer can reach on the screen: the scene (and one requested), and every
// shown UI element that takes a press. It changes when a click changes the screen.
std::uint64_t screenSignature(const engine::World& world);

// A note over everything else, near the bottom of the screen: what an action without a screen
// of its own did ("Link copied"). `alpha` fades it.
void addNote(SceneFrame& frame, const std::string& text, float alpha, int width, int height);

// The face as the renderer prints it: "*" becomes "×" and "-" becomes "−" (UTF-8).
std::string displayFace(const std::string& face);

}  // namespace tess::desktop

#pragma once
// OpenGL 3.3 core renderer of a SceneFrame. Everything of one kind goes into one streamed vertex
// buffer and one draw call (solids in three depth passes, face text, particles, UI), because on
// a software rasteriser every draw call has a fixed cost.
#include <cstdint>
#include <map>
#include <vector>

#include "desktop/draw_record.h"
#include "desktop/scene_view.h"
#include "desktop/text.h"

namespace tess::desktop {

struct PointerView {
  Vec2 position{-1.0f};  // pixels, origin bottom-left
  bool held = false;
};

class Renderer {
 public:
  // Needs a current OpenGL 3.3 core context with its entry points loaded (gl::load). Throws
  // std::runtime_error when a shader does not compile.
  explicit Renderer(GlyphAtlas& atlas);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the frame into the current framebuffer. `time` is the engine time: particle bursts
  // play from the moment their emitter was first drawn.
  void render(const SceneFrame& frame, int width, int height, double time, const PointerView& pointer);
  // While set, each render() appends its draw calls to `*out` (the same-quad floor's input).
  void recordDraws(std::vector<DrawRecord>* out) { record_ = out; }
  // The framebuffer's pixels, RGBA, top row first.
  std::vector<std::uint8_t> readPixels(int width, int height) const;

 private:
  struct Batch {
    unsigned vao = 0, vbo = 0;
    std::vector<float> data;
  };
  void buildSolids(const SceneFrame& frame);
  void buildFaces(const SceneFrame& frame);
  void buildParticles(const SceneFrame& frame, double time);
  void buildUi(const SceneFrame& frame, const PointerView& pointer, int width, int height);
  void upload(Batch& batch);
  // Draws vertices [first, end) of a batch uploaded last; `clip` maps a vertex to clip space for
  // the record.
  template <typename Clip>
  void draw(const Batch& batch, int stride, std::size_t first, std::size_t end, Clip clip);

  GlyphAtlas& atlas_;
  unsigned solidProgram_ = 0, flatProgram_ = 0;
  unsigned atlasTexture_ = 0;
  Batch solids_, textured_, ui_;
  std::size_t plateEnd_ = 0, shadowEnd_ = 0;  // vertex ranges in solids_
  std::size_t faceEnd_ = 0;                   // faces, then particles, in textured_
  std::map<EntityId, double> emitterStart_;
  std::vector<DrawRecord>* record_ = nullptr;
};

}  // namespace tess::desktop

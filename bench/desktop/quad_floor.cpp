// The same-quad floor of a desktop frame: the draw calls of one game frame (`tessarin --bench N
// --dump-draws FILE`) redrawn every frame in a window like the game's, with the same raster
// state (depth test, depth writes, blending) but a trivial shader, from a buffer uploaded once.
// What the game spends above this is its shaders, its per-frame vertex work and its uploads.
//   usage: desktop_quad_floor --draws FILE [--size WxH] [--bench N]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/draw_record.h"
#include "desktop/frame_stats.h"
#include "desktop/gl.h"
#include "floor_gl_window.h"

namespace gl = tess::desktop::gl;

namespace {

// The recorded corners are already in clip space, w included, so there is no matrix to apply here
// and the perspective divide still happens as usual.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec4 aClip;
void main() { gl_Position = aClip; })";

const char* kFs = R"(#version 330 core
uniform vec4 uColour;
out vec4 frag;
void main() { frag = uColour; })";

// Compile status is not read here. A source that fails to compile makes the link fail, and main
// tests that before drawing anything.
unsigned shader(unsigned kind, const char* source) {
  const unsigned s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 1;
  int width = 1280, height = 720;
  std::string drawsPath;
  // Options are read in pairs, so a flag left without a value at the end is ignored, and an
  // unknown flag takes the word after it along.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bench") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--draws") == 0) drawsPath = argv[i + 1];
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
      return 2;
  }
  std::vector<tess::desktop::DrawRecord> draws;
  std::ifstream in(drawsPath);
  // The draws are read before SDL starts, so a bad file ends the program without opening a window.
  // Status 2 stands for bad input, 1 for a graphics failure.
  if (drawsPath.empty() || !tess::desktop::readDraws(in, draws)) {
    std::fprintf(stderr, "desktop_quad_floor: cannot read draws '%s'\n", drawsPath.c_str());
    return 2;
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = openFloorWindow("desktop_quad_floor", width, height, window);
  std::string missing;
  if (!context) return 1;
  // The entry points are looked up through SDL for the context made above, so this has to come
  // after openFloorWindow and before the first gl:: call.
  if (!gl::load(SDL_GL_GetProcAddress, missing)) {
    std::fprintf(stderr, "desktop_quad_floor: %s is missing\n", missing.c_str());
    return 1;
  }
  // With interval 0 a swap does not wait for the display's refresh, which would otherwise hide the
  // cost of the draws.
  SDL_GL_SetSwapInterval(0);

  const unsigned program = gl::CreateProgram();
  gl::AttachShader(program, shader(GL_VERTEX_SHADER, kVs));
  gl::AttachShader(program, shader(GL_FRAGMENT_SHADER, kFs));
  gl::LinkProgram(program);
  int linked = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "desktop_quad_floor: the trivial shader does not link\n");
    return 1;
  }
  // Every call's corners in one buffer, as the game batches them.
  std::vector<float> corners;
  std::size_t triangles = 0;
  // Records are appended in order, so each one owns an unbroken range of vertices. Two quads of
  // six corners give 12 vertices and 4 triangles, and the second quad starts at vertex 6.
  for (const auto& d : draws) {
    for (const auto& c : d.corners) corners.insert(corners.end(), c.begin(), c.end());
    triangles += d.corners.size() / 3;
  }
  unsigned vao = 0, vbo = 0;
  gl::GenVertexArrays(1, &vao);
  gl::GenBuffers(1, &vbo);
  gl::BindVertexArray(vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                 GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  gl::UseProgram(program);
  const int colour = gl::GetUniformLocation(program, "uColour");
  // Less-or-equal lets a later quad at the same depth cover an earlier one; OpenGL's default,
  // less, would reject it.
  gl::DepthFunc(GL_LEQUAL);
  // Alpha has its own source factor of one, so an opaque target stays opaque: 0.5 drawn over 1.0
  // gives 0.5 + 1.0 * 0.5 = 1.0.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  using Clock = std::chrono::steady_clock;
  std::vector<double> millis;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    for (SDL_Event ev; SDL_PollEvent(&ev);) {
    }
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0.12f, 0.13f, 0.17f, 1.0f);
    // A clear obeys the depth mask. The last draw of the frame before may have switched writes
    // off, and the old depths would then survive the clear.
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLint first = 0;
    for (const auto& d : draws) {
      (d.depthTest ? gl::Enable : gl::Disable)(GL_DEPTH_TEST);
      (d.blend ? gl::Enable : gl::Disable)(GL_BLEND);
      gl::DepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
      gl::Uniform4f(colour, 0.8f, 0.7f, 0.5f, d.blend ? 0.5f : 1.0f);
      const auto count = static_cast<GLsizei>(d.corners.size());
      gl::DrawArrays(GL_TRIANGLES, first, count);
      // Counted in vertices, not floats, and advanced in the order the buffer was filled; skipping
      // a record would shift every later one.
      first += count;
    }
    SDL_GL_SwapWindow(window);
    // Waits until the GPU has done the work, so the sample covers drawing and not just handing
    // over commands.
    gl::Finish();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // Leaves out a tenth of the frames as warm-up, up to 30: 100 frames drop 10, 1000 drop 30, and
  // fewer than 10 drop none.
  const int skip = std::min(30, frames / 10);
  const tess::desktop::FrameStats s = tess::desktop::summarizeFrames(millis, skip);
  std::printf(
      "quad floor: %d frames of %zu draw calls, %zu triangles at %dx%d (first %d left out): mean %g ms, p95 "
      "%g ms\n",
      s.counted, draws.size(), triangles, width, height, skip, s.mean, s.p95);
  gl::DeleteBuffers(1, &vbo);
  gl::DeleteVertexArrays(1, &vao);
  gl::DeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

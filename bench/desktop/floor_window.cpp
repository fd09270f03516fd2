// The floor of the desktop game: an SDL2 window with the game's OpenGL 3.3 context that only
// clears and presents. `desktop_floor --bench N` times N frames as `tessarin --bench N` does, so
// start-up, memory and frame time of the game can be read as ratios to this.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "floor_gl_window.h"

int main(int argc, char** argv) {
  int frames = 1;
  int width = 1280, height = 720;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bench") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
      return 2;
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = openFloorWindow("desktop_floor", width, height, window);
  if (!context) return 1;
  using ClearColor = void(APIENTRY*)(float, float, float, float);
  using Clear = void(APIENTRY*)(unsigned);
  using Finish = void(APIENTRY*)();
  const auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
  SDL_GL_SetSwapInterval(0);

  using Clock = std::chrono::steady_clock;
  std::vector<double> millis;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    for (SDL_Event ev; SDL_PollEvent(&ev);) {
    }
    clearColor(0.12f, 0.13f, 0.17f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    finish();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const std::size_t skip = std::min<std::size_t>(30, millis.size() / 10);
  double sum = 0.0;
  for (std::size_t i = skip; i < millis.size(); ++i) sum += millis[i];
  std::printf("floor: %zu frames at %dx%d: mean %g ms\n", millis.size() - skip, width, height,
              sum / static_cast<double>(millis.size() - skip));
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

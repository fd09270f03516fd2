// Preloaded into a desktop program (LD_PRELOAD) by startup.sh: the first SDL_GL_SwapWindow
// presents, then the program stops and prints how long after TESS_EXEC_NS (CLOCK_REALTIME
// nanoseconds, taken just before exec) the frame was on screen. The same measure for the game
// and for the floor window.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(void* window) {
  using Swap = void (*)(void*);
  static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* start = std::getenv("TESS_EXEC_NS");
  const long long t0 = start ? std::atoll(start) : 0;
  const long long t1 = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::fprintf(stderr, "first frame: %.1f ms\n", static_cast<double>(t1 - t0) / 1e6);
  _exit(0);
}

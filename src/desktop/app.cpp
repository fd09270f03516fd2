#include "desktop/app.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "content/game.h"
#include "desktop/audio.h"
#include "desktop/gl.h"
#include "desktop/input.h"
#include "desktop/platform.h"
#include "desktop/renderer.h"
#include "desktop/scene_view.h"
#include "desktop/text.h"
#include "engine/prefs_store.h"
#include "engine/world.h"
#include "script/interpreter.h"

namespace tess::desktop {
namespace {

constexpr float kMaxFrameSeconds = 0.1f;  // a stall must not throw tiles across the board
constexpr double kTargetFrameSeconds = 1.0 / 60.0;
// How long a note ("Link copied") stays, the last part of it fading.
constexpr double kNoteSeconds = 2.0;
constexpr double kNoteFadeSeconds = 0.4;

}  // namespace

double minFrameSeconds(bool vsync, int refreshHz) {
  if (!vsync) return kTargetFrameSeconds;
  return 1.0 / (1.25 * static_cast<double>(refreshHz > 0 ? refreshHz : 60));
}

namespace {

struct SdlSession {
  SdlSession() = default;
  ~SdlSession() {
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
};

class Window {
 public:
  Window(const Options& o) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Full screen starts at the desktop's size: without a window manager to honour the full-screen
    // request (Xvfb) SDL would report the screen's size for a window that kept the smaller one.
    int width = o.width, height = o.height;
    SDL_DisplayMode desktop{};
    if (o.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      width = desktop.w;
      height = desktop.h;
    }
    // Smooth edges where the driver offers them cheaply. A software rasteriser pays about three
    // times the frame for 4x multisampling, so the window is made first without it and made
    // again with it only on a hardware driver, where a second context costs little; the other
    // way round, a software start paid some 200 ms and 30 MB for a context it threw away.
    if (open(width, height, flags, 0) && !softwareRenderer()) {
      close();
      if (!open(width, height, flags, 4)) open(width, height, flags, 0);
    }
    if (!context_)
      throw std::runtime_error(std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    // Leaving full screen (F11) returns to the size asked for.
    if (o.fullscreen) SDL_SetWindowSize(window_, o.width, o.height);
    // Vsync where available; the frame limiter keeps the pace where it is not.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    vsync_ = SDL_GL_GetSwapInterval() != 0;
  }
  ~Window() { close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  static bool softwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const std::string r = name ? name : "";
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("swrast") != std::string::npos;
  }

  SDL_Window* get() const { return window_; }
  // Drawable size in pixels, which differs from the window size on HiDPI screens.
  void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
  void swap() { SDL_GL_SwapWindow(window_); }
  bool vsync() const { return vsync_; }
  int refreshHz() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  }

 private:
  // A window and its context with `samples`-fold multisampling; false (and nothing open) when
  // either cannot be made.
  bool open(int width, int height, Uint32 flags, int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window_ =
        SDL_CreateWindow("Tessarin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      close();
      return false;
    }
    std::string missing;
    if (!gl::load(SDL_GL_GetProcAddress, missing)) {
      close();  // the destructor does not run for a constructor that throws
      throw std::runtime_error("OpenGL function " + missing + " is missing");
    }
    return true;
  }
  void close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
};

class Game {
 public:
  Game(const Options& o, const FontPaths& fonts) : options_(o), window_(o) {
    atlas_ = std::make_unique<GlyphAtlas>(fonts.regular, fonts.bold);
    renderer_ = std::make_unique<Renderer>(*atlas_);
    world_.setAudioSink(&audio_);
    audio_.holdNewClipsForTheFirstFrame();
    world_.setPlatform(&platform_);
    // Scripts and benchmarks keep to memory unless told otherwise, so they never touch the
    // player's progress.
    if (!o.prefsPath.empty() || (o.scriptPath.empty() && o.benchFrames == 0))
      world_.setPrefs(std::make_unique<engine::FilePrefs>(
          engine::defaultPrefsPath(o.prefsPath.empty() ? nullptr : o.prefsPath.c_str())));
    firstScene_ = content::registerGameScenes(world_);
    syncScreenSize();
  }

  int run() {
    int code = 0;
    if (!options_.scriptPath.empty()) {
      code = runScript();
      if (code != 0 && code != 1) return code;
      if (!options_.screenshotPath.empty() && !screenshot(options_.screenshotPath)) return 1;
    } else if (options_.benchFrames > 0) {
      if (world_.hasScene("Beginner")) {
        world_.prefs().setInt("BeginnerLevelNo", 1);
        world_.loadScene("Beginner");
      } else {
        world_.loadScene(firstScene_);
      }
    }
    if (options_.benchFrames > 0) return bench(options_.benchFrames) ? code : 1;
    if (!options_.scriptPath.empty()) return code;
    world_.loadScene(firstScene_);
    play();
    return 0;
  }

 private:
  void syncScreenSize() {
    window_.drawableSize(width_, height_);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    input_.setSizes(ww, wh, width_, height_);
    world_.setScreenSize(width_, height_);
  }

  // Returns false when the player closed the window.
  bool pumpEvents(bool feedPointer) {
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          open = false;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
            syncScreenSize();
          break;
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_F11) toggleFullscreen();
          break;
        default:
          if (auto p = input_.translate(ev); p && feedPointer && guard_.admit(p->kind, seconds())) {
            if (p->kind == PointerEvent::Kind::Down)
              world_.pointerDown(p->position);
            else if (p->kind == PointerEvent::Kind::Move)
              world_.pointerMove(p->position);
            else
              world_.pointerUp();
          }
          break;
      }
    }
    return open;
  }

  void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    syncScreenSize();
  }

  // What follows every step: sound volumes, the screen saver, the picture.
  void present() {
    audio_.update(world_);
    if (world_.neverSleep() != screenSaverOff_) {
      screenSaverOff_ = world_.neverSleep();
      if (screenSaverOff_)
        SDL_DisableScreenSaver();
      else
        SDL_EnableScreenSaver();
    }
    draw();
    window_.swap();
    audio_.framePresented();
  }

  void draw() {
    // A script owns the pointer, so buttons light up under its pointer, not the idle mouse.
    const PointerView pointer = options_.scriptPath.empty()
                                    ? PointerView{input_.position(), input_.held()}
                                    : PointerView{world_.pointer().position, world_.pointer().held};
    SceneFrame frame = collectScene(world_, width_, height_);
    if (std::string note = platform_.takeNote(); !note.empty()) {
      note_ = std::move(note);
      noteShownAt_ = world_.time();
    }
    if (!note_.empty()) {
      const double age = world_.time() - noteShownAt_;
      if (age < kNoteSeconds)
        addNote(frame, note_,
                static_cast<float>(std::clamp((kNoteSeconds - age) / kNoteFadeSeconds, 0.0, 1.0)), width_,
                height_);
      else
        note_.clear();
    }
    renderer_->render(frame, width_, height_, world_.time(), pointer);
  }

  void play() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (pumpEvents(true)) {
      const auto start = Clock::now();
      const float dt = std::clamp(std::chrono::duration<float>(start - last).count(), 0.0f, kMaxFrameSeconds);
      last = start;
      world_.step(dt);
      present();
      guard_.observe(screenSignature(world_), seconds());
      // Our own limiter: vsync is not everywhere (not under Xvfb, for one).
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                   minFrameSeconds(window_.vsync(), window_.refreshHz())));
      if (Clock::now() + std::chrono::milliseconds(2) < due)
        std::this_thread::sleep_until(due - std::chrono::milliseconds(1));
      while (Clock::now() < due) std::this_thread::yield();
    }
  }

  int runScript() {
    std::ifstream in(options_.scriptPath);
    if (!in) {
      std::cerr << "tessarin: cannot read script '" << options_.scriptPath << "'\n";
      return 2;
    }
    script::Hooks hooks;
    script::Interpreter* self = nullptr;
    hooks.afterStep = [&] {
      // The script owns the pointer; real input would disturb its drags.
      if (!pumpEvents(false) && self) self->requestStop();
      present();
    };
    hooks.setScreen = [&](int w, int h) {
      SDL_SetWindowSize(window_.get(), w, h);
      syncScreenSize();
    };
    script::Interpreter interpreter(world_, std::cout, std::cerr, hooks);
    self = &interpreter;
    return interpreter.run(in, options_.scriptPath);
  }

  bool screenshot(const std::string& path) {
    draw();
    const std::vector<std::uint8_t> pixels = renderer_->readPixels(width_, height_);
    window_.swap();
    if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels.data(), width_ * 4)) {
      std::cerr << "tessarin: cannot write screenshot '" << path << "'\n";
      return false;
    }
    return true;
  }

  // False when the draws cannot be written.
  bool bench(int frames) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(frames));
    std::vector<DrawRecord> draws;
    for (int i = 0; i < frames; ++i) {
      const auto start = Clock::now();
      pumpEvents(false);
      world_.step(static_cast<float>(kTargetFrameSeconds));
      renderer_->recordDraws(i == 0 && !options_.drawsPath.empty() ? &draws : nullptr);
      present();
      gl::Finish();
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    renderer_->recordDraws(nullptr);
    if (!options_.drawsPath.empty()) {
      std::ofstream out(options_.drawsPath);
      writeDraws(out, draws);
      if (!out) {
        std::cerr << "tessarin: cannot write draws '" << options_.drawsPath << "'\n";
        return false;
      }
    }
    const int skip = std::min(30, frames / 10);
    const FrameStats s = summarizeFrames(millis, skip);
    std::cout << "bench: " << s.counted << " frames of '" << world_.activeSceneName() << "' at " << width_
              << "x" << height_ << " (first " << skip << " left out): mean " << s.mean << " ms, p95 " << s.p95
              << " ms\n"
              << "renderer: " << reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)) << "\n";
    return true;
  }

  Options options_;
  Window window_;
  std::unique_ptr<GlyphAtlas> atlas_;
  std::unique_ptr<Renderer> renderer_;
  MixerAudio audio_;
  DesktopPlatform platform_;
  engine::World world_;
  std::string firstScene_;
  int width_ = 0, height_ = 0;
  // Wall-clock seconds for the input guard, which measures what the player feels.
  static double seconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

  PointerInput input_;
  ScreenChangeGuard guard_;
  bool screenSaverOff_ = false;
  std::string note_;
  double noteShownAt_ = 0.0;
};

// Opened for real, so a file that is no font is reported like a missing one.
bool fontOpens(const std::string& path) {
  if (TTF_Init() != 0) return false;  // SDL_ttf counts its starts: this leaves it as it was
  TTF_Font* font = TTF_OpenFont(path.c_str(), 16);
  if (font) TTF_CloseFont(font);
  TTF_Quit();
  return font != nullptr;
}

// With no display server to talk to, SDL falls back to a driver that draws nowhere and the game
// would play unseen. Only a player who asked for such a driver gets one.
bool drawsNowhere(const char* driver) {
  const std::string name = driver ? driver : "";
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

bool videoDriverChosen() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  return chosen && *chosen;
}

// libwayland can only find a compositor through an absolute WAYLAND_DISPLAY, a WAYLAND_SOCKET or
// a runtime folder; without any of them it writes a complaint to stderr when SDL tries it.
bool waylandUnreachable() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((socket && *socket) || (display && display[0] == '/')) return false;
  return !(runtime && runtime[0] == '/');
}

// SDL's own order of video drivers without Wayland, for SDL to try instead of its default.
std::string driversButWayland() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

}  // namespace

int runGame(const Options& options) {
  // Touch arrives as finger events only; SDL's synthesised mouse events would double it.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // SDL keeps the screen awake by default; here only the game's never-sleep setting does.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A windowed puzzle has no reason to switch the desktop compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A font named by the player that cannot be read is a bad option, reported before any window.
  const char* env = std::getenv("TESSARIN_FONT");
  const FontPaths fonts = resolveFonts(options.fontPath, env);
  for (const std::string& path : {fonts.regular, fonts.bold}) {
    if (fontOpens(path)) continue;
    const bool chosen = !options.fontPath.empty() || (env && *env);
    std::cerr << "tessarin: cannot read font '" << path << "'"
              << (chosen ? "" : " (install fonts-dejavu-core, or choose one with --font)") << "\n";
    return chosen ? 2 : 1;
  }
  if (!options.scriptPath.empty() && !std::ifstream(options.scriptPath)) {
    std::cerr << "tessarin: cannot read script '" << options.scriptPath << "'\n";
    return 2;
  }
  // A Wayland that cannot answer is left out, so that without a display the message below is the
  // only one a player reads.
  if (!videoDriverChosen() && waylandUnreachable())
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driversButWayland().c_str());
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "tessarin: cannot start SDL: " << SDL_GetError() << "\n";
    return 1;
  }
  SdlSession session;
  if (drawsNowhere(SDL_GetCurrentVideoDriver()) && !videoDriverChosen()) {
    const char* display = std::getenv("DISPLAY");
    std::cerr << "tessarin: needs a display to show its window, and "
              << (display && *display ? "DISPLAY=" + std::string(display) + " names none that answers"
                                      : std::string("DISPLAY is not set"))
              << " (SDL_VIDEODRIVER=offscreen runs it unseen)\n";
    return 1;
  }
  try {
    Game game(options, fonts);
    return game.run();
  } catch (const std::exception& e) {
    std::cerr << "tessarin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tess::desktop

#pragma once
// Command-line options of the desktop game.
#include <optional>
#include <string>
#include <vector>

namespace tess::desktop {

// The smallest window the game opens or can be resized to: the layout shrinks to fit the window
// (see uiScale), and below this its smallest text would no longer read.
inline constexpr int kMinWindowWidth = 480;
inline constexpr int kMinWindowHeight = 360;

struct Options {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string prefsPath;       // empty: engine::defaultPrefsPath
  std::string fontPath;        // empty: TESSARIN_FONT, then the DejaVu fonts
  std::string scriptPath;      // run this script instead of playing
  std::string screenshotPath;  // PNG written after the script
  int benchFrames = 0;         // > 0: time this many frames and exit
  std::string drawsPath;       // the draw calls of the frame before the benchmark (draw_record.h)
  bool help = false;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* usageText();

// The regular and bold font files: `--font` (used for both), else TESSARIN_FONT, else DejaVu Sans.
struct FontPaths {
  std::string regular;
  std::string bold;
};
FontPaths resolveFonts(const std::string& optionPath, const char* envPath);

}  // namespace tess::desktop

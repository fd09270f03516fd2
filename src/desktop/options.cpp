/*
 * Turns command-line arguments into an options value or one error message, and chooses the font
 * files. Parsing walks the arguments once and stops at the first bad one. Options that depend on
 * each other are compared only after the walk, so their order on the command line does not matter.
 */
#include "desktop/options.h"

#include <charconv>
#include <string>

namespace tess::desktop {
namespace {

// Accepts a decimal number only if it fills the whole text and lies within lo and hi, both
// included. Empty text, "12a", "+5", a leading space and a number too large for int all give
// nullopt.
std::optional<int> parseInt(const std::string& text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace

const char* usageText() {
  return "usage: tessarin [options]\n"
         "  --size WxH         window size (default 1280x720)\n"
         "  --fullscreen       start in full screen\n"
         "  --prefs PATH       preferences file (default: the user's data folder)\n"
         "  --font PATH        font file for all text (default: DejaVu Sans, or $TESSARIN_FONT)\n"
         "  --script FILE      play a test script in the window, then exit with its code\n"
         "  --screenshot PATH  write a PNG of the window after the script\n"
         "  --bench N          time N frames (after the script, else of Beginner level 1)\n"
         "  --dump-draws PATH  write the draw calls of the benchmark's first frame (the same-quad floor's "
         "input)\n"
         "  --help             show this text\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  Options o;
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it again
    // as an option. A missing or empty value returns false and leaves i and the output alone. The
    // value may itself begin with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a later bad argument still gives an error instead of the
      // help flag.
      o.help = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--size") {
      if (!value(v)) return fail("--size needs a value like 1280x720");
      // Splits at the first x: "1280x720" gives 1280 and 720. In "1280x720x2" the height part is
      // "720x2", which parseInt rejects.
      const auto x = v.find('x');
      if (x == std::string::npos) return fail("--size: expected WxH, got '" + v + "'");
      const auto w = parseInt(v.substr(0, x), kMinWindowWidth, 16384);
      const auto h = parseInt(v.substr(x + 1), kMinWindowHeight, 16384);
      if (!w || !h)
        return fail("--size: expected WxH from " + std::to_string(kMinWindowWidth) + "x" +
                    std::to_string(kMinWindowHeight) + " to 16384x16384, got '" + v + "'");
      o.width = *w;
      o.height = *h;
    } else if (a == "--prefs") {
      if (!value(o.prefsPath)) return fail("--prefs needs a path");
    } else if (a == "--font") {
      if (!value(o.fontPath)) return fail("--font needs a path");
    } else if (a == "--script") {
      if (!value(o.scriptPath)) return fail("--script needs a file");
    } else if (a == "--screenshot") {
      if (!value(o.screenshotPath)) return fail("--screenshot needs a path");
    } else if (a == "--bench") {
      if (!value(v)) return fail("--bench needs a frame count");
      const auto n = parseInt(v, 1, 1000000);
      if (!n) return fail("--bench: expected a frame count from 1 to 1000000, got '" + v + "'");
      o.benchFrames = *n;
    } else if (a == "--dump-draws") {
      if (!value(o.drawsPath)) return fail("--dump-draws needs a path");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (!o.screenshotPath.empty() && o.scriptPath.empty()) return fail("--screenshot needs --script");
  // A count of 0 can stand for no benchmark because parseInt accepts nothing below 1 for --bench.
  if (!o.drawsPath.empty() && o.benchFrames == 0) return fail("--dump-draws needs --bench");
  return ParseResult{o, {}};
}

// The option wins over the environment value, and that over the DejaVu files. Either of the first
// two serves as both the regular and the bold font; an empty environment value counts as unset.
FontPaths resolveFonts(const std::string& optionPath, const char* envPath) {
  if (!optionPath.empty()) return {optionPath, optionPath};
  if (envPath && *envPath) return {envPath, envPath};
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
}

}  // namespace tess::desktop

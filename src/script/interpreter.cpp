#include "script/interpreter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/prefs_store.h"
#include "engine/world.h"
#include "state.h"

namespace tess::script {
namespace {

using nlohmann::json;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDragMoves = 8;
constexpr int kSteerPasses = 4;
constexpr float kSteerTolerance = 1e-3f;  // world units; far inside any snap target
constexpr int kSettleFrames = 180;        // about 3 s
constexpr double kTolerance = 1e-4;
constexpr int kMaxScreen = 16384;  // the largest window the desktop opens
constexpr int kMaxJsonDepth = 64;  // a dump nests a few levels; printing a deeper VALUE recurses
// Ten of the desktop's longest steps: the world is played a frame or so at a time, and a step
// far past any the game takes would move falls and animations in jumps no player ever sees.
constexpr int kMaxStepSeconds = 1;
// One line runs at most an hour of game time, far past any animation, so that no line runs for ever.
constexpr int kMaxWaitSeconds = 3600;
constexpr int kMaxFrames = kMaxWaitSeconds * 60;  // as many 1/60 s frames as the longest wait

// Thrown by frame() to leave a command in the middle of its frames. It is not derived from
// std::exception, so the handler for script errors does not catch it and run() can return a
// separate exit code.
struct StopRun {};

// The line without its comment: '#' starts one unless it sits inside a JSON string.
std::string stripComment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash inside a string takes the next character with it: in "a\"#b" the escaped quote
    // does not close the string, so the # stays part of the value.
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string trim(std::string_view s) {
  // "\r" is in the set so that a script with CRLF line ends parses the same.
  const auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const auto end = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(begin, end - begin + 1));
}

// Splits off the first word; `rest` gets the trimmed remainder.
std::string firstWord(const std::string& text, std::string& rest) {
  // Expects trimmed text: a leading blank would give an empty first word.
  const auto end = text.find_first_of(" \t");
  if (end == std::string::npos) {
    rest.clear();
    return text;
  }
  rest = trim(std::string_view(text).substr(end));
  return text.substr(0, end);
}

// There is no quoting here, so an argument that may contain blanks has to be cut from the raw text
// instead.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

int parseInt(const std::string& text, const char* what) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size())
    throw ScriptError(std::string(what) + " must be an integer, not " + quote(text));
  return value;
}

double parseNumber(const std::string& text, const char* what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
    throw ScriptError(std::string(what) + " must be a number, not " + quote(text));
  return value;
}

// For what the world keeps in single precision: a double past a float's range would arrive as
// an infinity.
float parseFloat(const std::string& text, const char* what) {
  const double value = parseNumber(text, what);
  if (std::abs(value) > std::numeric_limits<float>::max())
    throw ScriptError(std::string(what) + " must be a number within the range of a float, not " +
                      quote(text));
  return static_cast<float>(value);
}

json parseJson(const std::string& text) {
  const json::parser_callback_t depthLimit = [](int depth, json::parse_event_t, json&) {
    if (depth > kMaxJsonDepth)
      throw ScriptError("VALUE nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return true;
  };
  try {
    return json::parse(text, depthLimit);
  } catch (const json::parse_error&) {
    throw ScriptError(quote(text) + " is not a JSON value (strings need double quotes)");
  } catch (const json::out_of_range&) {
    throw ScriptError(quote(text) + " holds a number out of range");
  }
}

// Numbers match within the tolerance at any depth, so 1 matches 1.0 and [1, 2] matches [1.00001,
// 2] under the default tolerance.
bool matches(const json& expected, const json& actual, double tolerance) {
  if (expected.is_number() && actual.is_number())
    return std::abs(expected.get<double>() - actual.get<double>()) <= tolerance;
  if (expected.is_array() && actual.is_array()) {
    if (expected.size() != actual.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!matches(expected[i], actual[i], tolerance)) return false;
    return true;
  }
  if (expected.is_object() && actual.is_object()) {
    // Equal sizes plus every expected key being present make the key sets equal, so an extra key
    // in the actual object is a mismatch.
    if (expected.size() != actual.size()) return false;
    for (const auto& [key, value] : expected.items())
      if (!actual.contains(key) || !matches(value, actual[key], tolerance)) return false;
    return true;
  }
  // Strings, booleans and null compare exactly; values of different kinds are unequal.
  return expected == actual;
}

// Follows a dotted path; null when a step is missing.
const json* follow(const json& root, const std::vector<std::string>& steps, std::size_t from) {
  const json* at = &root;
  for (std::size_t i = from; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (at->is_object()) {
      auto it = at->find(step);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      // An array step must be a plain index. The type is unsigned, so "-1" is refused by
      // from_chars and counts as missing, like an index past the end.
      std::size_t index = 0;
      const auto result = std::from_chars(step.data(), step.data() + step.size(), index);
      if (result.ec != std::errc() || result.ptr != step.data() + step.size() || index >= at->size())
        return nullptr;
      at = &(*at)[index];
    } else {
      return nullptr;
    }
  }
  return at;
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  for (;;) {
    const auto dot = path.find('.', start);
    steps.push_back(path.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  for (const auto& s : steps)
    if (s.empty()) throw ScriptError("path " + quote(path) + " has an empty step");
  return steps;
}

Vec2 xz(const Vec3& v) {
  return {v.x, v.z};
}

// Keys end up in JSON (dumps, the preferences file), which holds only valid UTF-8.
bool validUtf8(const std::string& text) {
  // dump() throws a type_error on a string that is not UTF-8, so serialising the text is the test.
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

}  // namespace

struct Interpreter::Impl {
  using Action = std::function<void()>;
  struct Step {
    int line;
    Action action;
  };

  engine::World& world;
  std::ostream& out;
  std::ostream& err;
  Hooks hooks;
  std::string source;
  // The line being parsed, later the line being run; where() puts it in front of messages.
  int line = 0;
  int failures = 0;
  bool stopRequested = false;
  // Set by the first frame and not cleared afterwards; from then on `screen` is refused.
  bool stepped = false;
  // The last position sent to the world, in screen coordinates. drag() corrects relative to it, so
  // down() and move() must both keep it current.
  Vec2 pointer{0.0f};

  Impl(engine::World& w, std::ostream& o, std::ostream& e, Hooks h)
      : world(w), out(o), err(e), hooks(std::move(h)) {}

  std::string where() const { return source + ":" + std::to_string(line) + ": "; }

  // ---- frames and pointer ----
  void frame(float dt = kFrame) {
    world.step(dt);
    stepped = true;
    if (hooks.afterStep) hooks.afterStep();
    if (stopRequested) throw StopRun{};
  }
  void down(Vec2 p) {
    pointer = p;
    world.pointerDown(p);
  }
  void move(Vec2 p) {
    pointer = p;
    world.pointerMove(p);
  }
  void up() { world.pointerUp(); }
  // One screen beyond each edge of the screen as it is when the line runs: farther than a hand
  // reaches off a window, near enough that a held tile's place stays an ordinary number.
  void checkPointer(Vec2 p) const {
    const auto w = static_cast<float>(world.screenWidth()), h = static_cast<float>(world.screenHeight());
    if (p.x >= -w && p.x <= 2.0f * w && p.y >= -h && p.y <= 2.0f * h) return;
    std::ostringstream why;
    why << "pointer (" << p.x << ", " << p.y << ") is more than a screen off the " << world.screenWidth()
        << " x " << world.screenHeight() << " screen: X from " << -w << " to " << 2.0f * w << ", Y from "
        << -h << " to " << 2.0f * h;
    throw ScriptError(why.str());
  }
  // A press in one frame and its release in the next, as a player's click.
  void tap(Vec2 p) {
    down(p);
    frame();
    up();
    frame();
  }

  // ---- commands ----
  void click(const std::string& name) {
    Entity& e = findUiEntity(
        world, name, [](const Entity& x) { return x.get<UiElement>() != nullptr; }, "UI element");
    // The rectangle depends on the screen size, so it is worked out at the press and not when the
    // script is parsed.
    tap(e.get<UiElement>()->screenRect(world.screenWidth(), world.screenHeight()).centre());
  }

  void slide(const std::string& name, float value) {
    Entity& e = findUiEntity(
        world, name, [](const Entity& x) { return x.get<Slider>() != nullptr; }, "slider");
    const Slider& slider = *e.get<Slider>();
    const ScreenRect r = slider.screenRect(world.screenWidth(), world.screenHeight());
    const float span = slider.maxValue - slider.minValue;
    const float t = span == 0.0f ? 0.0f : glm::clamp((value - slider.minValue) / span, 0.0f, 1.0f);
    tap({r.min.x + t * (r.max.x - r.min.x), r.centre().y});
  }

  // Picks FROM up where it is drawn, carries it over TO and lets go. The tile rides some height
  // above the pointer that the game decides, so the carry is steered by what the tile does rather
  // than by a known offset: at the press depth, screen to world is affine, so one correction
  // through its Jacobian lands the tile, and a second absorbs round-off.
  void drag(const std::string& fromRef, const std::string& toRef) {
    Entity& from = resolveEntity(world, fromRef);
    const Vec3 goal = resolveEntity(world, toRef).position();
    // The id is kept because the entity may be gone after any frame; later steps resolve it again
    // and cope with null.
    const EntityId id = from.id();
    const Vec3 start = world.worldToScreen(from.position());
    const Vec2 startXZ = xz(from.position());
    // Every conversion back to world space below uses this one depth, so all of them lie in the
    // same plane.
    const float depth = start.z;
    const Vec2 aim{world.worldToScreen(goal)};

    down(Vec2{start});
    // Lets the world handle the press where the tile lies before the pointer moves away.
    frame();
    // Starts at 1 because the press already stands at fraction 0; the last move, 8/8, is the aim
    // itself.
    for (int i = 1; i <= kDragMoves; ++i) {
      move(glm::mix(Vec2{start}, aim, static_cast<float>(i) / kDragMoves));
      frame();
    }
    // On pass 0 this is the start, so the test for a tile that did not move asks whether the carry
    // had any effect; on later passes it asks whether the last correction had.
    Vec2 last = startXZ;
    for (int pass = 0; pass < kSteerPasses; ++pass) {
      Entity* tile = world.resolve(id);
      if (!tile) break;
      const Vec2 now = xz(tile->position());
      // A tile that did not follow (no pick-up, a finished level) is left where it is.
      if (glm::length(now - last) < 1e-6f && (pass > 0 || glm::length(now - startXZ) < 1e-6f)) break;
      const Vec2 error = xz(goal) - now;
      if (glm::length(error) < kSteerTolerance) break;
      // Converts the pointer and its neighbours one unit right and one along y; the differences
      // say how far the world point shifts per unit of pointer movement.
      const Vec3 base = world.screenToWorld({pointer, depth});
      const Vec3 dx = world.screenToWorld({pointer + Vec2{1.0f, 0.0f}, depth}) - base;
      const Vec3 dy = world.screenToWorld({pointer + Vec2{0.0f, 1.0f}, depth}) - base;
      // The columns are those shifts. If one unit right gives (0.01, 0) and one along y gives (0,
      // -0.01), an error of (0.05, 0.02) becomes a pointer move of (5, -2).
      const glm::mat2 jacobian{Vec2{dx.x, dx.z}, Vec2{dy.x, dy.z}};
      // A determinant this small means the two directions are nearly parallel or zero, and the
      // inverse would be meaningless.
      if (std::abs(glm::determinant(jacobian)) < 1e-12f) break;
      const Vec2 target = pointer + glm::inverse(jacobian) * error;
      last = now;
      // Keeps the pointer on the screen, so a goal that would need more is approached only as far
      // as the edge allows.
      move(glm::clamp(
          target, Vec2{0.0f},
          Vec2{static_cast<float>(world.screenWidth()), static_cast<float>(world.screenHeight())}));
      frame();
    }
    // Each break above leads here, so the press is released even when steering gave up or the tile
    // has gone.
    up();
    settle(id, fromRef);
  }

  // Waits for two frames in a row in which the tile stays put and its body, if it has one, is at
  // rest. Any movement restarts the count: still, moving, still, still ends on the fourth frame. A
  // tile that disappears ends the wait without a failure.
  void settle(EntityId id, const std::string& name) {
    Entity* tile = world.resolve(id);
    if (!tile) return;
    Vec3 last = tile->position();
    int still = 0;
    for (int i = 0; i < kSettleFrames; ++i) {
      frame();
      tile = world.resolve(id);
      if (!tile) return;
      const FallingBody* body = tile->get<FallingBody>();
      const bool resting = (body == nullptr || body->atRest) && positionsEqual(tile->position(), last);
      still = resting ? still + 1 : 0;
      last = tile->position();
      if (still >= 2) return;
    }
    err << where() << "drag: '" << name << "' did not come to rest within " << kSettleFrames << " frames\n";
    // Counted like a failed expectation: the script goes on, and run() reports it at the end.
    ++failures;
  }

  // `entity.REF.field...` reads one entity, anything else the dump.
  json actualAt(const std::string& path, bool& found) {
    const std::vector<std::string> steps = splitPath(path);
    json root;
    std::size_t from = 0;
    if (steps[0] == "entity") {
      if (steps.size() < 2) throw ScriptError("path 'entity' needs an entity: entity.NAME.field");
      root = dumpEntity(resolveEntity(world, steps[1]));
      // Skips "entity" and the reference, so in entity.NAME.field the walk starts at "field".
      from = 2;
    } else {
      std::optional<json> part = dumpStateAt(world, steps, from);
      if (!part) {
        // A missing value is reported and not thrown, so expect() can count it and let the script
        // continue.
        found = false;
        return json();
      }
      root = std::move(*part);
    }
    const json* at = follow(root, steps, from);
    // Keeps a missing value apart from a JSON null that is really there.
    found = at != nullptr;
    return found ? *at : json();
  }

  void expect(const std::string& path, const json& expected, double tolerance) {
    bool found = false;
    const json actual = actualAt(path, found);
    // A missing value fails even when null is expected.
    if (found && matches(expected, actual, tolerance)) return;
    ++failures;
    err << where() << "expect " << path << ": expected " << expected.dump() << ", actual "
        << (found ? actual.dump() : std::string("(missing)")) << "\n";
  }

  void prefsFile(const std::string& path) {
    try {
      // The store in use is saved and lets go of its file first, so that opening the same file
      // again reads what it saved and finds no other game holding it.
      world.setPrefs(std::make_unique<engine::MemoryPrefs>());
      world.setPrefs(std::make_unique<engine::FilePrefs>(path));
    } catch (const std::exception& e) {
      throw ScriptError("cannot use preferences file " + quote(path) + ": " + e.what());
    }
  }

  // ---- parsing ----
  static void arity(const std::string& command, const std::vector<std::string>& args, std::size_t min,
                    std::size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) throw ScriptError("usage: " + command + " " + usage);
  }

  Action parse(const std::string& command, const std::string& rest) {
    const std::vector<std::string> args = words(rest);
    if (command == "screen") {
      arity(command, args, 2, 2, "W H");
      const int w = parseInt(args[0], "width"), h = parseInt(args[1], "height");
      if (w <= 0 || h <= 0 || w > kMaxScreen || h > kMaxScreen)
        throw ScriptError("screen size must be positive, at most " + std::to_string(kMaxScreen) +
                          " each way");
      return [this, w, h] {
        if (stepped) throw ScriptError("screen must come before the first frame");
        if (hooks.setScreen)
          hooks.setScreen(w, h);
        else
          world.setScreenSize(w, h);
      };
    }
    if (command == "prefs") {
      if (args.size() == 1 && args[0] == "memory")
        return [this] { world.setPrefs(std::make_unique<engine::MemoryPrefs>()); };
      if (args.size() >= 2 && args[0] == "file") {
        const std::string path = trim(std::string_view(rest).substr(rest.find("file") + 4));
        return [this, path] { prefsFile(path); };
      }
      throw ScriptError("usage: prefs memory | prefs file PATH");
    }
    if (command == "set-int" || command == "set-float") {
      arity(command, args, 2, 2, "KEY VALUE");
      const std::string key = args[0];
      if (!validUtf8(key)) throw ScriptError("KEY must be valid UTF-8");
      if (command == "set-int") {
        const int value = parseInt(args[1], "value");
        return [this, key, value] { world.prefs().setInt(key, value); };
      }
      const float value = parseFloat(args[1], "value");
      return [this, key, value] { world.prefs().setFloat(key, value); };
    }
    if (command == "load") {
      arity(command, args, 1, 1, "SCENE");
      const std::string scene = args[0];
      if (!world.hasScene(scene)) throw ScriptError("unknown scene " + quote(scene));
      return [this, scene] {
        world.loadScene(scene);
        frame();
      };
    }
    if (command == "frames") {
      arity(command, args, 1, 2, "N [DT]");
      const int n = parseInt(args[0], "frame count");
      const float dt = args.size() == 2 ? parseFloat(args[1], "DT") : kFrame;
      if (n < 0 || n > kMaxFrames)
        throw ScriptError("frames needs N from 0 to " + std::to_string(kMaxFrames));
      // Judged as the float the world steps by: 1e-300 is above 0 only in double.
      if (!(dt > 0.0f) || dt > static_cast<float>(kMaxStepSeconds))
        throw ScriptError("frames needs DT above 0 and at most " + std::to_string(kMaxStepSeconds) + " s");
      return [this, n, dt] {
        for (int i = 0; i < n; ++i) frame(dt);
      };
    }
    if (command == "wait") {
      arity(command, args, 1, 1, "SECONDS");
      const double seconds = parseNumber(args[0], "seconds");
      if (seconds < 0.0 || seconds > kMaxWaitSeconds)
        throw ScriptError("wait needs SECONDS from 0 to " + std::to_string(kMaxWaitSeconds));
      return [this, seconds] {
        const double until = world.time() + seconds - 1e-6;  // frame times are single precision
        while (world.time() < until) frame();
      };
    }
    if (command == "pointer-down" || command == "pointer-move") {
      arity(command, args, 2, 2, "X Y");
      const Vec2 p{parseFloat(args[0], "X"), parseFloat(args[1], "Y")};
      return [this, p, press = command == "pointer-down"] {
        checkPointer(p);
        press ? down(p) : move(p);
      };
    }
    if (command == "pointer-up") {
      arity(command, args, 0, 0, "");
      return [this] { up(); };
    }
    if (command == "click") {
      arity(command, args, 1, 1, "NAME");
      return [this, name = args[0]] { click(name); };
    }
    if (command == "slide") {
      arity(command, args, 2, 2, "NAME VALUE");
      const float value = parseFloat(args[1], "value");
      return [this, name = args[0], value] { slide(name, value); };
    }
    if (command == "drag") {
      arity(command, args, 2, 2, "FROM TO");
      return [this, from = args[0], to = args[1]] { drag(from, to); };
    }
    if (command == "dump") {
      arity(command, args, 0, 0, "");
      return [this] { out << dumpState(world).dump() << "\n" << std::flush; };
    }
    if (command == "expect") {
      std::string value;
      const std::string path = firstWord(rest, value);
      if (path.empty() || value.empty()) throw ScriptError("usage: expect PATH VALUE");
      splitPath(path);
      return [this, path, expected = parseJson(value)] { expect(path, expected, kTolerance); };
    }
    if (command == "expect-near") {
      std::string tail;
      const std::string path = firstWord(rest, tail);
      const auto cut = tail.find_last_of(" \t");
      if (path.empty() || cut == std::string::npos) throw ScriptError("usage: expect-near PATH VALUE TOL");
      splitPath(path);
      const json expected = parseJson(trim(std::string_view(tail).substr(0, cut)));
      const double tol = parseNumber(tail.substr(cut + 1), "TOL");
      if (tol < 0.0) throw ScriptError("TOL must not be negative");
      return [this, path, expected, tol] { expect(path, expected, tol); };
    }
    throw ScriptError("unknown command " + quote(command));
  }

  // Parses the whole script into `steps`; kExitOk, or kExitError with the message written.
  int parseAll(std::istream& in, const std::string& name, std::vector<Step>& steps) {
    source = name;
    failures = 0;
    std::string text;
    // The member itself is the loop counter, so where() is right for errors during parsing; blank
    // and comment lines count as well.
    for (line = 1; std::getline(in, text); ++line) {
      const std::string body = trim(stripComment(text));
      if (body.empty()) continue;
      std::string rest;
      const std::string command = firstWord(body, rest);
      try {
        steps.push_back({line, parse(command, rest)});
      } catch (const std::exception& e) {  // ScriptError, and anything a line could still set off
        err << where() << "error: " << e.what() << "\n";
        return kExitError;
      }
    }
    // getline stops the loop at the end of the input and on a read failure alike; bad() tells the
    // two apart, so a script cut short is not run.
    if (in.bad()) {
      err << source << ": error: cannot read the script\n";
      return kExitError;
    }
    return kExitOk;
  }

  int run(std::istream& in, const std::string& name) {
    std::vector<Step> steps;
    if (const int parsed = parseAll(in, name, steps); parsed != kExitOk) return parsed;
    for (const Step& step : steps) {
      // Parsing left the member past the script's end, so it is set again for the messages of this
      // step.
      line = step.line;
      try {
        step.action();
      } catch (const std::exception& e) {  // ScriptError, and anything a line could still set off
        err << where() << "error: " << e.what() << "\n";
        return kExitError;
      } catch (const StopRun&) {
        err << where() << "stopped\n";
        return kExitStopped;
      }
    }
    // Reached only when every step ran: an error or a stop has returned already, whatever the
    // count of failures.
    if (failures > 0) {
      err << source << ": " << failures << (failures == 1 ? " check" : " checks") << " failed\n";
      return kExitFailed;
    }
    return kExitOk;
  }
};

Interpreter::Interpreter(engine::World& world, std::ostream& out, std::ostream& err, Hooks hooks)
    : impl_(std::make_unique<Impl>(world, out, err, std::move(hooks))) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Interpreter::~Interpreter() = default;

int Interpreter::run(std::istream& script, const std::string& sourceName) {
  return impl_->run(script, sourceName);
}

int Interpreter::check(std::istream& script, const std::string& sourceName) {
  std::vector<Impl::Step> steps;
  // Uses the same parser as run() and drops the actions unrun; scene names are still looked up in
  // the world.
  return impl_->parseAll(script, sourceName, steps);
}

void Interpreter::requestStop() {
  // Only raises the flag: frame() acts on it once its step and hook are done.
  impl_->stopRequested = true;
}

}  // namespace tess::script

// Checks a screenshot of the window against the world it showed: the same script is replayed
// headless, and the pixels where the camera puts the moved tile must carry its look's colour.
//   usage: desktop_screenshot_check SCREENSHOT.png SCRIPT
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "boards/geometry.h"
#include "content/game.h"
#include "content/tiles.h"
#include "engine/world.h"
#include "script/interpreter.h"

namespace {

using tess::Vec3;
using tess::Vec4;

// Pixels sit row by row from the top with three bytes each and no padding, so rgb must hold width
// * height * 3 bytes. at() checks no bounds, so callers test x and y against the picture first.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Vec3 at(int x, int y) const {  // y from the top
    // The casts come before the products so the index is worked out in size_t rather than int. In
    // a picture 10 pixels wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    const auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
  }
};

// Distance from a pixel to a colour under any lighting from dim to bright.
float distanceToLit(const Vec3& pixel, const Vec3& colour) {
  // The colour is tried at about thirty brightness factors and the closest one counts. A pixel at
  // exactly 0.8 times the colour falls between the factors 0.79 and 0.81, so it scores about 0.01
  // times the colour's length rather than zero.
  float best = 1e9f;
  for (float k = 0.55f; k <= 1.15f; k += 0.02f) best = std::min(best, glm::length(pixel - colour * k));
  return best;
}

// For the tile looks, the name must equal the "look" string in the script's dump, because votes
// are looked up by it.
struct Named {
  std::string name;
  Vec3 colour;
};

// Which named colour each sampled point of a tile's top face shows.
std::map<std::string, int> classify(const Image& img, const tess::engine::World& world, const Vec3& centre,
                                    const std::vector<Named>& palette) {
  // A name appears here once it has a vote, so readers must treat a missing name as zero. Points
  // off the picture are skipped, so the votes can add up to less than 24.
  std::map<std::string, int> votes;
  // The centre lies in the middle of the tile's height; half the height lifts the samples onto the
  // top face.
  const float top = tess::boards::kTileVisual.y * 0.5f;
  // A ring inside the face's border, clear of the face text in the middle.
  for (int i = 0; i < 24; ++i) {
    // The samples are 15 degrees apart on a circle of radius 0.4 around the tile's centre.
    const float a = static_cast<float>(i) / 24.0f * 6.2831853f;
    const Vec3 p = centre + Vec3(0.4f * std::cos(a), top, 0.4f * std::sin(a));
    const Vec3 s = world.worldToScreen(p);
    // Screen y grows upwards while image rows count from the top, so y is turned over: in a
    // picture 720 high, screen y 0 becomes row 719.
    const int x = static_cast<int>(s.x), y = img.height - 1 - static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
    const Vec3 px = img.at(x, y);
    // The palette must not be empty. The comparison is strict, so on a tie the earlier entry keeps
    // the vote.
    const Named* best = &palette[0];
    for (const auto& n : palette)
      if (distanceToLit(px, n.colour) < distanceToLit(px, best->colour)) best = &n;
    ++votes[best->name];
  }
  return votes;
}

// The map is sorted by name, so the same votes print in the same order on each run.
std::string show(const std::map<std::string, int>& votes) {
  std::ostringstream s;
  for (const auto& [k, v] : votes) s << k << "=" << v << " ";
  return s.str();
}

// A level-select menu: each level button's face shows whether it is enabled. Enabled buttons
// must look alike, disabled ones alike, and the two clearly apart.
int checkLevelSelect(const Image& img, tess::engine::World& world, const nlohmann::json& dump) {
  // Where to look comes from the replayed world, which group a button belongs to comes from the
  // dump, and the colour comes from the picture.
  std::vector<Vec3> enabled, disabled;
  for (int n = 1; n <= 50; ++n) {
    const std::string name = "LEVEL_" + std::to_string(n);
    // Asking first matters: operator[] on a const json object needs the key to exist.
    if (!dump["ui"].contains(name)) continue;
    const tess::Entity* e = world.findByPath("Levels/" + name);
    const auto* button = e ? e->get<tess::Button>() : nullptr;
    if (!button) continue;
    // The rectangle is laid out for the picture's own size, so its coordinates can be used as
    // pixels.
    const tess::ScreenRect r = button->screenRect(img.width, img.height);
    // Near the left edge of the face, clear of the number in the middle.
    const int x = static_cast<int>(r.min.x + (r.max.x - r.min.x) * 0.15f);
    const int y = img.height - 1 - static_cast<int>(r.centre().y);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
    (dump["ui"][name]["interactable"].get<bool>() ? enabled : disabled).push_back(img.at(x, y));
  }
  // Both groups are needed for a comparison, and front() below has no meaning on an empty vector.
  if (enabled.empty() || disabled.empty()) {
    std::cerr << "FAILED: the menu shows no enabled or no disabled level button\n";
    return 1;
  }
  // Spread is the largest distance from the first colour in the group, not the largest between two
  // members.
  const auto spread = [](const std::vector<Vec3>& v) {
    float worst = 0.0f;
    for (const Vec3& c : v) worst = std::max(worst, glm::length(c - v.front()));
    return worst;
  };
  const float apart = glm::length(enabled.front() - disabled.front());
  std::cout << enabled.size() << " enabled and " << disabled.size() << " disabled level buttons; spread "
            << spread(enabled) << " / " << spread(disabled) << ", apart " << apart << "\n";
  // Channels run from 0 to 1. A difference shared equally by the three channels reaches 0.08 at
  // about 12 steps of 255 and 0.15 at about 22.
  if (spread(enabled) > 0.08f || spread(disabled) > 0.08f || apart < 0.15f) {
    std::cerr << "FAILED: enabled and disabled level buttons are not told apart in the picture\n";
    return 1;
  }
  std::cout << "screenshot shows the level-select menu\n";
  return 0;
}

// Every shown button lies inside the picture and is drawn there: its face near the left edge
// stands apart from the backdrop.
// A shown panel hides what lies beneath it: where none of its own elements are, the picture shows
// the panel's colour and nothing else (no title tile, no button showing through).
int checkPanels(const Image& img, const tess::engine::World& world) {
  // Counts the failing panels. Visiting goes on below a panel, so one nested in another is checked
  // on its own too.
  int failures = 0;
  std::function<void(const tess::Entity&)> visit = [&](const tess::Entity& e) {
    // Returning here skips the whole subtree, since children of an inactive entity are not shown
    // either.
    if (!e.activeSelf()) return;
    if (const auto* panel = e.get<tess::Panel>()) {
      std::vector<tess::ScreenRect> own;
      // Gathers the rectangles of the active UI elements below this panel, where other colours are
      // expected. The panel itself is left out: its own rectangle would exclude the samples inside
      // it and leave nothing to test.
      std::function<void(const tess::Entity&)> collect = [&](const tess::Entity& c) {
        if (!c.activeSelf()) return;
        if (const auto* ui = c.get<tess::UiElement>(); ui && &c != &e) {
          tess::ScreenRect r = ui->screenRect(img.width, img.height);
          r.min -= tess::Vec2(12.0f);  // shadows and anti-aliased edges
          r.max += tess::Vec2(12.0f);
          own.push_back(r);
        }
        for (std::size_t i = 0; i < c.childCount(); ++i) collect(c.child(i));
      };
      collect(e);
      const tess::ScreenRect r = panel->screenRect(img.width, img.height);
      int shown = 0, samples = 0;
      // Takes 39 by 39 points strictly inside the panel, in steps of a fortieth. On a panel from x
      // = 100 to 500 the columns run from 110 to 490, so the outer edge is not sampled.
      for (int i = 1; i < 40; ++i)
        for (int j = 1; j < 40; ++j) {
          const tess::Vec2 p =
              r.min + (r.max - r.min) * tess::Vec2(static_cast<float>(i), static_cast<float>(j)) / 40.0f;
          if (std::any_of(own.begin(), own.end(), [&](const tess::ScreenRect& o) { return o.contains(p); }))
            continue;
          const int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
          if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
          ++samples;
          // The comparison adds 0 or 1. The limit of 0.04 is tight, about 6 steps of 255 in each
          // channel, as the panel's colour is compared without any allowance for lighting.
          shown += glm::length(img.at(x, y) - Vec3(panel->colour)) > 0.04f;
        }
      std::cout << "panel " << e.name() << ": " << shown << " of " << samples << " samples show through\n";
      // One differing sample is enough to fail. No samples at all also fails, because then nothing
      // about the panel has been shown.
      if (samples == 0 || shown > 0) {
        std::cerr << "FAILED: what lies beneath panel " << e.name() << " shows through it\n";
        ++failures;
      }
    }
    for (std::size_t i = 0; i < e.childCount(); ++i) visit(e.child(i));
  };
  for (const auto& root : world.roots()) visit(*root);
  return failures;
}

int checkButtons(const Image& img, const tess::engine::World& world) {
  const tess::Camera* camera = world.mainCamera();
  // Without a camera a fixed colour stands for the backdrop; main puts the same one in its
  // palette.
  const Vec3 backdrop = camera ? Vec3(camera->clearColour) : Vec3(0.12f, 0.13f, 0.17f);
  // Buttons that a shown panel covers are hidden on purpose; panels come last in scene order.
  std::vector<std::pair<const tess::Entity*, tess::ScreenRect>> panels;
  // The panels are gathered in a full pass before any button is looked at, because a panel that
  // covers a button can come later in the scene.
  std::function<void(const tess::Entity&)> findPanels = [&](const tess::Entity& e) {
    if (!e.activeSelf()) return;
    if (const auto* panel = e.get<tess::Panel>())
      panels.emplace_back(&e, panel->screenRect(img.width, img.height));
    for (std::size_t i = 0; i < e.childCount(); ++i) findPanels(e.child(i));
  };
  for (const auto& root : world.roots()) findPanels(*root);
  const auto covered = [&](const tess::Entity& e, const tess::ScreenRect& r) {
    for (const auto& [panel, p] : panels) {
      // Climbs from the button towards its root. Meeting the panel on the way means the button
      // belongs to it and is not hidden by it; ending at null means the button lies outside that
      // panel's subtree.
      const tess::Entity* up = &e;
      while (up && up != panel) up = up->parent();
      // Both corners must lie in the panel, so a button that is partly covered still counts as
      // shown and is checked.
      if (!up && p.contains(r.min) && p.contains(r.max)) return true;
    }
    return false;
  };
  int failures = 0, seen = 0;
  std::function<void(const tess::Entity&)> visit = [&](const tess::Entity& e) {
    if (!e.activeSelf()) return;
    if (const auto* button = e.get<tess::Button>();
        button && !covered(e, button->screenRect(img.width, img.height))) {
      ++seen;
      const tess::ScreenRect r = button->screenRect(img.width, img.height);
      const bool inside = r.min.x >= 0.0f && r.min.y >= 0.0f && r.max.x <= static_cast<float>(img.width) &&
                          r.max.y <= static_cast<float>(img.height);
      // Samples 6% in from the left edge: a button from x = 100 to 300 is read at x = 112.
      const int x = static_cast<int>(r.min.x + (r.max.x - r.min.x) * 0.06f);
      const int y = img.height - 1 - static_cast<int>(r.centre().y);
      // The order matters: at() checks no bounds, so the pixel is read after the rectangle is
      // known to lie inside the picture.
      const bool drawn = inside && glm::length(img.at(x, y) - backdrop) > 0.1f;
      if (!drawn) {
        std::cerr << "FAILED: button " << e.name() << " is " << (inside ? "not drawn" : "outside the picture")
                  << " (" << r.min.x << ", " << r.min.y << ") to (" << r.max.x << ", " << r.max.y << ")\n";
        ++failures;
      }
    }
    for (std::size_t i = 0; i < e.childCount(); ++i) visit(e.child(i));
  };
  for (const auto& root : world.roots()) visit(*root);
  std::cout << seen << " buttons inside the " << img.width << "x" << img.height << " picture\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 a failed check and 0 a pass.
  if (argc != 3) {
    std::cerr << "usage: desktop_screenshot_check SCREENSHOT.png SCRIPT\n";
    return 2;
  }
  Image img;
  int channels = 0;
  // Asking for 4 channels gives RGBA whatever the file holds, so the alpha of pixel i is at i * 4
  // + 3. A file without alpha comes back fully opaque.
  unsigned char* data = stbi_load(argv[1], &img.width, &img.height, &channels, 4);
  if (!data) {
    std::cerr << "FAILED: cannot read screenshot " << argv[1] << "\n";
    return 1;
  }
  // Every frame clears to an opaque colour, so a transparent pixel lies outside what GL drew: the
  // window is smaller than the size the game renders for.
  const std::size_t pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  std::size_t undrawn = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    undrawn += data[i * 4 + 3] != 255;
    // Keeps the three colour bytes and drops alpha, which gives the layout that Image::at expects.
    img.rgb.insert(img.rgb.end(), data + i * 4, data + i * 4 + 3);
  }
  stbi_image_free(data);
  if (undrawn > 0) {
    std::cerr << "FAILED: " << undrawn << " of " << pixels << " pixels of the " << img.width << "x"
              << img.height << " screenshot were never drawn\n";
    return 1;
  }

  tess::engine::World world;
  tess::content::registerGameScenes(world);
  // The size is set before the script runs, so the replay is laid out and projected for the same
  // pixels as the picture.
  world.setScreenSize(img.width, img.height);
  std::ostringstream out, err;
  std::ifstream script(argv[2]);
  tess::script::Interpreter interpreter(world, out, err);
  // The checks below read the world as the script leaves it, so a script that stops early would
  // give a state that does not belong to the picture.
  if (const int code = interpreter.run(script, argv[2]); code != 0) {
    std::cerr << "FAILED: the script does not pass headless (exit " << code << "):\n" << err.str();
    return 1;
  }
  nlohmann::json dump;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // Exceptions are turned off, so a line that is not JSON yields a discarded value and is passed
    // over. Of several dumps the last one stays, which is the one nearest the final state.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.contains("scene")) dump = j;
  }
  if (dump.is_null()) {
    std::cerr << "FAILED: the script printed no dump\n";
    return 1;
  }
  // These two checks apply to whatever scene is shown. If a button fails, the panels are not
  // checked.
  if (checkButtons(img, world) != 0 || checkPanels(img, world) != 0) return 1;
  if (!dump.contains("level") && dump["ui"].contains("LEVEL_1")) return checkLevelSelect(img, world, dump);
  if (!dump.contains("level")) {
    std::cout << "screenshot shows " << dump["scene"].get<std::string>() << "\n";
    return 0;
  }

  const auto& tile = dump["level"]["tiles"][0];
  const Vec3 tilePos(tile["pos"][0].get<float>(), tile["pos"][1].get<float>(), tile["pos"][2].get<float>());
  const std::string look = tile["look"].get<std::string>();
  const tess::Camera* camera = world.mainCamera();
  // The four looks must stay first: the loop over the fixed tiles counts entries 0 to 3 as looks.
  std::vector<Named> palette = {
      {"IdleLook", Vec3(tess::content::kIdleColour)},
      {"RightLook", Vec3(tess::content::kRightColour)},
      {"WrongLook", Vec3(tess::content::kWrongColour)},
      {"MovedLook", Vec3(tess::content::kMovedColour)},
      {"slot", Vec3(tess::content::kSlotColour)},
      {"tray", Vec3(tess::content::kTrayColour)},
      {"background", camera ? Vec3(camera->clearColour) : Vec3(0.12f, 0.13f, 0.17f)}};
  int failures = 0;
  const auto votes = classify(img, world, tilePos, palette);
  const Vec3 screen = world.worldToScreen(tilePos);
  std::cout << "tile 0 (" << look << ") at pixel (" << screen.x << ", " << img.height - 1 - screen.y
            << "): " << show(votes) << "\n";
  // At least 16 of the 24 ring points must agree, which leaves room for stray pixels. count()
  // comes first because at() throws on a missing name.
  if (votes.count(look) == 0 || votes.at(look) < 16) {
    std::cerr << "FAILED: the moved tile's face does not show its " << look << " colour\n";
    ++failures;
  }
  // The fixed tiles are drawn too, in one of the four looks (not background).
  for (const auto& fixed : dump["level"]["fixed"]) {
    const Vec3 p(fixed["pos"][0].get<float>(), fixed["pos"][1].get<float>(), fixed["pos"][2].get<float>());
    const auto v = classify(img, world, p, palette);
    // Votes for different looks are added up, as any look proves that a tile is there.
    // IdleLook=10, RightLook=7 and slot=7 give 17 and pass.
    int lookVotes = 0;
    for (int i = 0; i < 4; ++i)
      lookVotes += v.count(palette[static_cast<std::size_t>(i)].name)
                       ? v.at(palette[static_cast<std::size_t>(i)].name)
                       : 0;
    std::cout << "fixed tile at (" << p.x << ", " << p.z << "): " << show(v) << "\n";
    if (lookVotes < 16) {
      std::cerr << "FAILED: a fixed tile is missing from the picture\n";
      ++failures;
    }
  }
  if (failures == 0) std::cout << "screenshot shows the board\n";
  return failures == 0 ? 0 : 1;
}

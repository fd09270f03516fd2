#pragma once
// Glyphs rendered with SDL2_ttf into one shared atlas, so all text of a frame draws from one
// texture in one batch. Glyphs are rasterised on first use at each pixel size and cached.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/math.h"

typedef struct _TTF_Font TTF_Font;

namespace tess::desktop {

class GlyphAtlas {
 public:
  // Throws std::runtime_error naming the font file when a font cannot be opened.
  GlyphAtlas(const std::string& regularPath, const std::string& boldPath, int side = 1024);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Pixel coordinates with the pen starting at x = 0 on the baseline y = 0, y up.
  struct Quad {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 uvMin{0.0f};  // texture coordinates of the quad's (min.x, max.y) corner
    Vec2 uvMax{0.0f};  // and of its (max.x, min.y) corner
  };
  struct Line {
    std::vector<Quad> quads;
    float advance = 0.0f;  // pen position after the last glyph
    Vec2 inkMin{0.0f};     // bounds of the drawn pixels
    Vec2 inkMax{0.0f};
    float ascent = 0.0f;
    float descent = 0.0f;  // negative, below the baseline
  };
  Line layout(const std::string& utf8, int pixelSize, bool bold);

  int side() const { return side_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Pixels changed since the last upload.
  bool dirty() const { return dirty_; }
  void markUploaded() { dirty_ = false; }
  // The atlas filled up during this frame: it starts afresh after the frame (text of the frame
  // that overflowed may miss glyphs).
  bool overflowed() const { return overflowed_; }
  void reset();
  // Faces held open, one per pixel size and weight (for tests).
  std::size_t openFonts() const { return fonts_.size(); }

 private:
  struct Glyph {
    bool drawn = false;
    Vec2 min{0.0f}, max{0.0f};
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
  };
  TTF_Font* font(int pixelSize, bool bold);
  const Glyph& glyph(char32_t code, int pixelSize, bool bold);
  bool place(int w, int h, int& x, int& y);

  std::string paths_[2];
  struct OpenFont {
    TTF_Font* font = nullptr;
    std::uint64_t lastUse = 0;
  };
  std::map<std::pair<int, bool>, OpenFont> fonts_;
  std::uint64_t useClock_ = 0;
  std::map<std::tuple<int, bool, char32_t>, Glyph> glyphs_;
  int side_;
  std::vector<std::uint8_t> pixels_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool dirty_ = true;
  bool overflowed_ = false;
  Glyph missing_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& text);

}  // namespace tess::desktop

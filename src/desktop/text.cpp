/*
 * Draws glyphs on demand with SDL_ttf into one square, single-channel atlas and lays out lines of
 * UTF-8 text as textured quads. layout decodes the text and asks glyph for each character; on
 * first use glyph renders it, trims it to its ink, reserves room through place and copies the
 * alpha values in. Fonts and glyphs are cached separately, so closing a font leaves its glyphs in
 * place. When room runs out, overflowed_ stays set until reset empties the atlas, after which
 * earlier lines must be laid out again because their texture coordinates no longer hold.
 */
#include "desktop/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tess::desktop {
namespace {

// Every pixel size is a face of its own, holding a file handle and a glyph cache: a window
// dragged through many heights would otherwise keep hundreds open. A frame uses a handful.
constexpr std::size_t kMaxOpenFonts = 16;

}  // namespace

// Malformed input does not throw: it yields U+FFFD, and decoding goes on where it can.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xe0) == 0xc0) {
      code = c & 0x1f;
      extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      code = c & 0x0f;
      extra = 2;
    } else if ((c & 0xf8) == 0xf0) {
      code = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // cut off mid-character
      out.push_back(0xfffd);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits. For the bytes c3 a9 the code starts as 3 and becomes
      // (3 << 6) | 0x29 = 0xe9.
      code = (code << 6) | (cc & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      // Steps over the lead byte only, so a good character right behind it survives: c3 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

GlyphAtlas::GlyphAtlas(const std::string& regularPath, const std::string& boldPath, int side)
    : paths_{regularPath, boldPath},
      side_(side),
      pixels_(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  // Open both faces now so a bad path is reported at start-up, not at the first text.
  font(32, false);
  font(32, true);
}

// Fonts have to be closed while SDL_ttf is still running, so the atlas must be destroyed before
// any TTF_Quit.
GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
}

// The cache keeps ownership of the returned font. A later call that opens another size may close
// it, so fetch it again rather than storing the pointer.
TTF_Font* GlyphAtlas::font(int pixelSize, bool bold) {
  auto it = fonts_.find({pixelSize, bold});
  if (it != fonts_.end()) {
    it->second.lastUse = ++useClock_;
    return it->second.font;
  }
  const std::string& path = paths_[bold ? 1 : 0];
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
  if (!f) throw std::runtime_error("cannot open font '" + path + "': " + TTF_GetError());
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // Glyphs already in the atlas stay usable: only new glyphs of a closed size reopen it.
  if (fonts_.size() >= kMaxOpenFonts) {
    // Closes the font used longest ago. This happens before the new one is inserted, so the font
    // about to be returned cannot be the one chosen.
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    TTF_CloseFont(oldest->second.font);
    fonts_.erase(oldest);
  }
  fonts_[{pixelSize, bold}] = OpenFont{f, ++useClock_};
  return f;
}

// Writes x and y only on success. With a side of 256 and shelfX_ at 250, a glyph 10 wide does not
// fit, so a new shelf starts at x 1, one pixel below the tallest glyph of the old shelf.
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  // Shelf packing with a one-pixel gutter, so filtering never bleeds between glyphs.
  if (shelfX_ + w + 1 > side_) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (w + 2 > side_ || shelfY_ + h + 1 > side_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// Use the returned reference before the next call: glyphs that found no room share missing_, which
// the next such glyph overwrites.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t code, int pixelSize, bool bold) {
  const auto key = std::make_tuple(pixelSize, bold, code);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = font(pixelSize, bold);
  const auto code32 = static_cast<Uint32>(code);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, code32, &minx, &maxx, &miny, &maxy, &advance) == 0)
    g.advance = static_cast<float>(advance);
  if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f, code32, SDL_Color{255, 255, 255, 255})) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb) {
      SDL_LockSurface(argb);
      auto alpha = [&](int px, int py) {
        const auto* row = static_cast<const Uint8*>(argb->pixels) + py * argb->pitch;
        Uint32 v = 0;
        // Reading the pixel as one 32-bit value puts alpha in the top byte on any byte order, and
        // memcpy avoids alignment trouble. Rows are stepped by pitch because they may be padded.
        std::memcpy(&v, row + px * 4, 4);
        return static_cast<std::uint8_t>(v >> 24);
      };
      // The box starts inside out, and x1 stays -1 when no pixel has ink. A space therefore takes
      // no room in the atlas but keeps its advance.
      int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
      for (int py = 0; py < argb->h; ++py)
        for (int px = 0; px < argb->w; ++px)
          if (alpha(px, py) != 0) {
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
          }
      int ax = 0, ay = 0;
      // Both bounds are inclusive, hence the + 1: ink in columns 2 to 5 is 4 wide.
      const int w = x1 - x0 + 1, h = y1 - y0 + 1;
      if (x1 >= x0 && place(w, h, ax, ay)) {
        for (int py = 0; py < h; ++py)
          for (int px = 0; px < w; ++px)
            pixels_[static_cast<std::size_t>(ay + py) * static_cast<std::size_t>(side_) +
                    static_cast<std::size_t>(ax + px)] = alpha(x0 + px, y0 + py);
        dirty_ = true;
        // Row 0 of a rendered glyph is the font's ascent line; columns start at the pen, shifted
        // right by any overhang to the left of it.
        const float ascent = static_cast<float>(TTF_FontAscent(f));
        const float left = static_cast<float>(x0 + std::min(minx, 0));
        g.drawn = true;
        // Surface rows count downwards while the quad's y counts up from the baseline. With an
        // ascent of 30, ink from row 10 and 20 rows high runs from y 0 up to y 20.
        g.min = {left, ascent - static_cast<float>(y0 + h)};
        g.max = {left + static_cast<float>(w), ascent - static_cast<float>(y0)};
        const float inv = 1.0f / static_cast<float>(side_);
        g.uvMin = {static_cast<float>(ax) * inv, static_cast<float>(ay) * inv};
        g.uvMax = {static_cast<float>(ax + w) * inv, static_cast<float>(ay + h) * inv};
      } else if (x1 >= x0) {
        overflowed_ = true;
      }
      SDL_UnlockSurface(argb);
      SDL_FreeSurface(argb);
    }
  }
  // Not cached when it found no room: after the reset it gets its place.
  if (overflowed_ && !g.drawn) {
    // The glyph still carries its advance, so the line keeps its spacing while the picture is
    // absent. Blank glyphs not yet cached also pass through here while overflowed_ is set.
    missing_ = g;
    return missing_;
  }
  return glyphs_.emplace(key, g).first->second;
}

// Quads are relative to a pen that starts at x 0 on the baseline. The ink bounds are set only if
// at least one glyph was drawn, so check that quads is not empty before using them.
GlyphAtlas::Line GlyphAtlas::layout(const std::string& utf8, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  Line line;
  TTF_Font* f = font(pixelSize, bold);
  line.ascent = static_cast<float>(TTF_FontAscent(f));
  // SDL_ttf gives the descent as a negative number for parts below the baseline.
  line.descent = static_cast<float>(TTF_FontDescent(f));
  float pen = 0.0f;
  bool any = false;
  for (char32_t code : decodeUtf8(utf8)) {
    const Glyph& g = glyph(code, pixelSize, bold);
    if (g.drawn) {
      // Takes shifted copies of the glyph's box, so nothing in the line refers back to the cache
      // entry.
      Quad q{g.min + Vec2(pen, 0.0f), g.max + Vec2(pen, 0.0f), g.uvMin, g.uvMax};
      line.inkMin = any ? glm::min(line.inkMin, q.min) : q.min;
      line.inkMax = any ? glm::max(line.inkMax, q.max) : q.max;
      any = true;
      line.quads.push_back(q);
    }
    pen += g.advance;
  }
  line.advance = pen;
  return line;
}

// Open fonts are kept, so glyphs can be rendered again without reopening files.
void GlyphAtlas::reset() {
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  // Starting at 1 leaves the gutter along the left and top edges as well.
  shelfX_ = shelfY_ = 1;
  shelfHeight_ = 0;
  overflowed_ = false;
  dirty_ = true;
}

}  // namespace tess::desktop

#pragma once
// The draw calls of one frame as its pixels see them: each call's raster state and its triangles'
// corners in clip space. `tessarin --dump-draws` writes the frame it would present next, and the
// same-quad floor (bench/desktop/quad_floor.cpp) redraws it with a trivial shader, so the cost of
// our shaders and per-frame work reads as a ratio to drawing the same pixels. Plain text, a
// header line per call and a line per corner; header-only, so the floor links nothing of ours.
#include <array>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tess::desktop {

struct DrawRecord {
  bool depthTest = false, depthWrite = false, blend = false;
  std::vector<std::array<float, 4>> corners;  // clip space, three per triangle
};

inline void writeDraws(std::ostream& out, const std::vector<DrawRecord>& draws) {
  out.precision(std::numeric_limits<float>::max_digits10);
  out << "tessarin-draws 1 " << draws.size() << "\n";
  for (const auto& d : draws) {
    out << "draw " << d.depthTest << ' ' << d.depthWrite << ' ' << d.blend << ' ' << d.corners.size() << "\n";
    for (const auto& c : d.corners) out << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << "\n";
  }
}

// False when the stream is not a whole draw file.
inline bool readDraws(std::istream& in, std::vector<DrawRecord>& draws) {
  std::string tag;
  int version = 0;
  std::size_t count = 0;
  if (!(in >> tag >> version >> count) || tag != "tessarin-draws" || version != 1) return false;
  draws.assign(count, {});
  for (auto& d : draws) {
    std::size_t corners = 0;
    if (!(in >> tag >> d.depthTest >> d.depthWrite >> d.blend >> corners) || tag != "draw" ||
        corners % 3 != 0)
      return false;
    d.corners.resize(corners);
    for (auto& c : d.corners)
      if (!(in >> c[0] >> c[1] >> c[2] >> c[3])) return false;
  }
  return true;
}

}  // namespace tess::desktop

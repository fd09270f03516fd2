#include "desktop/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "boards/geometry.h"
#include "desktop/gl.h"
#include "desktop/particles.h"

namespace tess::desktop {
namespace {

// ---- shaders -------------------------------------------------------------------------------

const char* kSolidVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aFace;
layout(location = 4) in float aMode;
uniform mat4 uViewProj;
out vec3 vNormal; out vec4 vColour; out vec4 vFace; out vec3 vWorld; flat out int vMode;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vNormal = aNormal; vColour = aColour; vFace = aFace; vWorld = aPos; vMode = int(aMode + 0.5);
})";

// Modes: 0 lit face with a soft bevel at its edges, 1 flat mark, 2 shadow blob. Nothing here
// discards (round marks are polygons), so the driver may test depth before it shades a pixel.
const char* kSolidFs = R"(#version 330 core
in vec3 vNormal; in vec4 vColour; in vec4 vFace; in vec3 vWorld; flat in int vMode;
uniform vec3 uLight; uniform vec3 uEye;
out vec4 frag;
void main() {
  if (vMode == 2) {
    float r = length(vFace.xy / vFace.zw);
    frag = vec4(0.0, 0.0, 0.0, vColour.a * (1.0 - smoothstep(0.45, 1.0, r)));
    return;
  }
  if (vMode == 1) { frag = vColour; return; }
  vec3 n = normalize(vNormal);
  float shade = 0.42 + 0.62 * max(dot(n, uLight), 0.0);
  vec2 d = vFace.zw - abs(vFace.xy);
  shade *= mix(0.74, 1.0, smoothstep(0.0, 0.07, min(d.x, d.y)));
  vec3 h = normalize(uLight + normalize(uEye - vWorld));
  float spec = 0.12 * pow(max(dot(n, h), 0.0), 32.0);
  frag = vec4(vColour.rgb * shade + vec3(spec), vColour.a);
})";

// Text, particles and the UI share one program: each program costs the driver megabytes of
// compiled code and state. Scene quads are in world space; UI quads are in pixels (z 0).
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;
uniform mat4 uViewProj; uniform vec2 uScreen; uniform bool uScreenSpace;
out vec4 vColour; out vec2 vUv; out vec2 vLocal; out vec2 vHalf; out vec2 vShape;
void main() {
  gl_Position = uScreenSpace ? vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0) : uViewProj * vec4(aPos, 1.0);
  vColour = aColour; vUv = aUv; vLocal = aLocal; vHalf = aHalf; vShape = aShape;
})";

// Modes: 0 rounded box, 1 glyph, 2 soft shadow, 3 soft round particle. UI vertices carry theirs
// in vShape = (corner radius, mode); scene quads, which have no shape, take uMode.
const char* kFlatFs = R"(#version 330 core
in vec4 vColour; in vec2 vUv; in vec2 vLocal; in vec2 vHalf; in vec2 vShape;
uniform sampler2D uAtlas; uniform int uMode;
out vec4 frag;
void main() {
  int mode = uMode >= 0 ? uMode : int(vShape.y + 0.5);
  if (mode == 1) { frag = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r); return; }
  if (mode == 3) {
    float p = length(vUv * 2.0 - 1.0);
    frag = vec4(vColour.rgb, vColour.a * (1.0 - smoothstep(0.2, 1.0, p)));
    return;
  }
  float r = vShape.x;
  vec2 q = abs(vLocal) - (vHalf - vec2(r));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float a = mode == 2 ? 1.0 - smoothstep(-r, r, d) : clamp(0.5 - d, 0.0, 1.0);
  frag = vec4(vColour.rgb, vColour.a * a);
})";

unsigned compile(unsigned kind, const char* source) {
  const unsigned s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  int ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    gl::DeleteShader(s);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return s;
}

unsigned link(const char* vs, const char* fs) {
  const unsigned v = compile(GL_VERTEX_SHADER, vs);
  const unsigned f = compile(GL_FRAGMENT_SHADER, fs);
  const unsigned p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  int ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    gl::DeleteProgram(p);
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
  return p;
}

// Vertex layouts, in floats.
constexpr int kSolidStride = 15;    // pos 3, normal 3, colour 4, face 4, mode 1
constexpr int kTexturedStride = 9;  // pos 3, colour 4, uv 2: the UI layout's first three attributes
constexpr int kUiStride = 14;       // pos 2, colour 4, uv 2, local 2, half 2, shape 2

void makeBatch(unsigned& vao, unsigned& vbo, int stride, std::initializer_list<int> sizes) {
  gl::GenVertexArrays(1, &vao);
  gl::GenBuffers(1, &vbo);
  gl::BindVertexArray(vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  int offset = 0;
  unsigned index = 0;
  for (int size : sizes) {
    gl::EnableVertexAttribArray(index);
    gl::VertexAttribPointer(
        index, size, GL_FLOAT, GL_FALSE, stride * static_cast<int>(sizeof(float)),
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    offset += size;
    ++index;
  }
  gl::BindVertexArray(0);
}

const Vec3 kLight = glm::normalize(Vec3(0.3f, 1.0f, -0.5f));
// Shadows fall on the board surface, the underside of resting tiles.
constexpr float kGroundY = boards::kRestHeight - boards::kTileVisual.y * 0.5f;

// The two triangles of a quad whose corners are given in order around it.
constexpr int kQuadOrder[6] = {0, 1, 2, 0, 2, 3};

void push(std::vector<float>& out, std::initializer_list<float> values) {
  out.insert(out.end(), values);
}

void solidVertex(std::vector<float>& out, const Vec3& p, const Vec3& n, const Vec4& c, const Vec4& face,
                 float mode) {
  push(out, {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, face.x, face.y, face.z, face.w, mode});
}

// A quad a-b-c-d (in order around it) with per-corner face coordinates.
void solidQuad(std::vector<float>& out, const Vec3 p[4], const Vec3& n, const Vec4& c, const Vec2 f[4],
               Vec2 half, float mode) {
  for (int i : kQuadOrder) solidVertex(out, p[i], n, c, Vec4(f[i], half), mode);
}

// Only the faces that turn towards the eye: the depth test would hide the others, but only after
// a software rasteriser had shaded them (a resting tile's bottom lies under its top, drawn first).
void addBox(std::vector<float>& out, const SolidItem& s, const Vec3& eye) {
  const glm::mat3 basis(s.model);
  const Vec3 centre(s.model[3]);
  const Vec3 scale(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
  const Vec3 h = s.size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 corners[4];
      Vec2 face[4];
      const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Vec3 local(0.0f);
        local[axis] = sign * h[axis];
        local[u] = us[k] * h[u];
        local[v] = vs[k] * h[v];
        corners[k] = Vec3(s.model * glm::vec4(local, 1.0f));
        face[k] = Vec2(us[k] * h[u] * scale[u], vs[k] * h[v] * scale[v]);
      }
      // The face's plane from its corners, so any scale or shear of the model holds.
      const Vec3 mid = (corners[0] + corners[2]) * 0.5f;
      Vec3 outward = glm::cross(corners[1] - corners[0], corners[3] - corners[0]);
      if (glm::dot(outward, mid - centre) < 0.0f) outward = -outward;
      if (glm::dot(outward, eye - mid) <= 0.0f) continue;
      Vec3 n(0.0f);
      n[axis] = sign;
      solidQuad(out, corners, glm::normalize(basis * n), s.colour, face,
                Vec2(h[u] * scale[u], h[v] * scale[v]), 0.0f);
    }
  }
}

// The pattern mark on the top face, in face coordinates that run right and up on the screen.
void addPattern(std::vector<float>& out, const SolidItem& s, const CameraFrame& cam) {
  if (s.pattern == Pattern::None) return;
  const glm::mat3 basis(s.model);
  const float sx = glm::dot(basis[0], cam.right) >= 0.0f ? 1.0f : -1.0f;
  const float sz = glm::dot(basis[2], cam.up) >= 0.0f ? 1.0f : -1.0f;
  const Vec3 h = s.size * 0.5f;
  const float top = h.y + 0.003f;
  auto at = [&](Vec2 p) { return Vec3(s.model * glm::vec4(p.x * sx * h.x, top, p.y * sz * h.z, 1.0f)); };
  const Vec3 n = glm::normalize(basis * Vec3(0.0f, 1.0f, 0.0f));
  const float lum = 0.3f * s.colour.r + 0.59f * s.colour.g + 0.11f * s.colour.b;
  const Vec4 ink = lum > 0.45f ? Vec4(Vec3(s.colour) * 0.3f, 1.0f)
                               : Vec4(glm::mix(Vec3(s.colour), Vec3(1.0f), 0.65f), 1.0f);
  const Vec2 none[4] = {};
  // Marks lie a hair above the face and each later one above the last, so none of them fights
  // the face or another for depth.
  float lift = 0.0f;
  auto quadIn = [&](const Vec4& colour, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    lift += 0.0015f;
    const Vec3 up = n * lift;
    const Vec3 p[4] = {at(a) + up, at(b) + up, at(c) + up, at(d) + up};
    solidQuad(out, p, n, colour, none, Vec2(1.0f), 1.0f);
  };
  auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d) { quadIn(ink, a, b, c, d); };
  auto strokeIn = [&](const Vec4& colour, Vec2 a, Vec2 b, float width) {
    const Vec2 dir = glm::normalize(b - a);
    const Vec2 side = Vec2(-dir.y, dir.x) * (width * 0.5f);
    const Vec2 ext = dir * (width * 0.5f);
    quadIn(colour, a - ext - side, b + ext - side, b + ext + side, a - ext + side);
  };
  // Tick and cross sit on a round badge over the top-right corner, in the tile's colour on the
  // ink: large enough to read across a room, and reaching past the corner rather than into the
  // face text.
  const Vec2 corner(0.9f, 0.9f);
  const float badge = 0.42f;
  const float r = badge * 0.62f;
  const float width = badge * 0.26f;
  // A round mark as a fan of thin triangles: at 32 sides its edge strays under a tenth of a pixel
  // from the circle at any size a tile takes on screen.
  auto roundMark = [&](Vec2 centre, float radius) {
    constexpr int kSides = 32;
    const Vec4 noFace(0.0f);
    const Vec3 mid = at(centre);
    Vec3 last = at(centre + Vec2(radius, 0.0f));
    for (int i = 1; i <= kSides; ++i) {
      const float a = 6.28318531f * static_cast<float>(i) / static_cast<float>(kSides);
      const Vec3 next = at(centre + radius * Vec2(std::cos(a), std::sin(a)));
      for (const Vec3& p : {mid, last, next}) solidVertex(out, p, n, ink, noFace, 1.0f);
      last = next;
    }
  };
  auto disc = [&] { roundMark(corner, badge); };
  const Vec4 mark = Vec4(Vec3(s.colour), 1.0f);
  switch (s.pattern) {
    case Pattern::Tick:
      disc();
      strokeIn(mark, corner + Vec2(-0.75f, 0.05f) * r, corner + Vec2(-0.25f, -0.55f) * r, width);
      strokeIn(mark, corner + Vec2(-0.25f, -0.55f) * r, corner + Vec2(0.8f, 0.7f) * r, width);
      break;
    case Pattern::Cross:
      disc();
      strokeIn(mark, corner + Vec2(-0.6f, -0.6f) * r, corner + Vec2(0.6f, 0.6f) * r, width);
      strokeIn(mark, corner + Vec2(-0.6f, 0.6f) * r, corner + Vec2(0.6f, -0.6f) * r, width);
      break;
    case Pattern::Outline: {
      const float o = 0.95f, i = 0.82f;
      quad({-o, -o}, {o, -o}, {o, -i}, {-o, -i});
      quad({-o, i}, {o, i}, {o, o}, {-o, o});
      quad({-o, -i}, {-i, -i}, {-i, i}, {-o, i});
      quad({i, -i}, {o, -i}, {o, i}, {i, i});
      break;
    }
    case Pattern::Dots:
      for (Vec2 c : {Vec2(-0.7f, -0.7f), Vec2(0.7f, -0.7f), Vec2(0.7f, 0.7f), Vec2(-0.7f, 0.7f)})
        roundMark(c, 0.12f);
      break;
    case Pattern::None:
      break;
  }
}

void addShadow(std::vector<float>& out, const SolidItem& s, const CameraFrame& cam) {
  const Vec3 centre(s.model[3]);
  const glm::mat3 basis(s.model);
  const Vec3 half = s.size * 0.5f * Vec3(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
  const float height = std::max(0.0f, centre.y - half.y - kGroundY);
  // A resting tile's soft shadow leans a little towards the bottom of the screen. A tile in the
  // air casts its footprint straight down, darker, where it will land: a shadow pushed aside would
  // promise a landing place the tile never reaches.
  const float grow = s.airborne ? 1.05f : 1.2f + 0.35f * height;
  const Vec2 h(half.x * grow, half.z * grow);
  Vec2 down = -Vec2(cam.up.x, cam.up.z);
  down = glm::length(down) > 1e-4f ? glm::normalize(down) : Vec2(0.0f);
  const Vec2 shift = s.airborne ? Vec2(0.0f) : down * (0.05f + 0.6f * height);
  const float alpha = s.airborne ? 0.6f : 0.42f / (1.0f + 1.2f * height);
  const float y = kGroundY + 0.002f;
  const Vec3 p[4] = {{centre.x + shift.x - h.x, y, centre.z + shift.y - h.y},
                     {centre.x + shift.x + h.x, y, centre.z + shift.y - h.y},
                     {centre.x + shift.x + h.x, y, centre.z + shift.y + h.y},
                     {centre.x + shift.x - h.x, y, centre.z + shift.y + h.y}};
  const Vec2 f[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  solidQuad(out, p, Vec3(0.0f, 1.0f, 0.0f), Vec4(0.0f, 0.0f, 0.0f, alpha), f, h, 2.0f);
}

void texturedVertex(std::vector<float>& out, const Vec3& p, Vec2 uv, const Vec4& c) {
  push(out, {p.x, p.y, p.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
}

void uiVertex(std::vector<float>& out, Vec2 p, const Vec4& c, Vec2 uv, Vec2 local, Vec2 half, Vec2 shape) {
  push(out, {p.x, p.y, c.r, c.g, c.b, c.a, uv.x, uv.y, local.x, local.y, half.x, half.y, shape.x, shape.y});
}

// A rounded box centred at `centre`; shadows (mode 2) get room for their soft edge.
void uiBox(std::vector<float>& out, Vec2 centre, Vec2 half, float radius, const Vec4& colour,
           float mode = 0.0f) {
  radius = std::min(radius, std::min(half.x, half.y));
  const float pad = mode == 2.0f ? radius + 1.0f : 1.0f;
  const Vec2 e = half + Vec2(pad);
  const Vec2 corners[4] = {{-e.x, -e.y}, {e.x, -e.y}, {e.x, e.y}, {-e.x, e.y}};
  for (int k : kQuadOrder)
    uiVertex(out, centre + corners[k], colour, Vec2(0.0f), corners[k], half, Vec2(radius, mode));
}

// Texture coordinates of a glyph quad's corners, in the order (min, min), (max, min), (max, max),
// (min, max) of its pixel coordinates.
std::array<Vec2, 4> glyphUvs(const GlyphAtlas::Quad& q) {
  return {{{q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}}};
}

Vec4 scaled(const Vec4& c, float k) {
  return Vec4(glm::min(Vec3(c) * k, Vec3(1.0f)), c.a);
}

}  // namespace

Renderer::Renderer(GlyphAtlas& atlas) : atlas_(atlas) {
  solidProgram_ = link(kSolidVs, kSolidFs);
  flatProgram_ = link(kFlatVs, kFlatFs);
  gl::UseProgram(flatProgram_);
  gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uAtlas"), 0);
  makeBatch(solids_.vao, solids_.vbo, kSolidStride, {3, 3, 4, 4, 1});
  makeBatch(textured_.vao, textured_.vbo, kTexturedStride, {3, 4, 2});
  makeBatch(ui_.vao, ui_.vbo, kUiStride, {2, 4, 2, 2, 2, 2});
  gl::GenTextures(1, &atlasTexture_);
  gl::BindTexture(GL_TEXTURE_2D, atlasTexture_);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.side(), atlas_.side(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
  atlas_.markUploaded();
}

Renderer::~Renderer() {
  for (Batch* b : {&solids_, &textured_, &ui_}) {
    gl::DeleteBuffers(1, &b->vbo);
    gl::DeleteVertexArrays(1, &b->vao);
  }
  gl::DeleteTextures(1, &atlasTexture_);
  gl::DeleteProgram(solidProgram_);
  gl::DeleteProgram(flatProgram_);
}

void Renderer::buildSolids(const SceneFrame& frame) {
  auto& out = solids_.data;
  out.clear();
  // Opaque solids go nearest first, so the depth test spares the shading of what they hide.
  std::vector<const SolidItem*> order;
  order.reserve(frame.solids.size());
  for (const auto& s : frame.solids) order.push_back(&s);
  const Vec3 eye = frame.camera.eye;
  auto distance = [&](const SolidItem* s) {
    return glm::dot(Vec3(s->model[3]) - eye, Vec3(s->model[3]) - eye);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const SolidItem* a, const SolidItem* b) { return distance(a) < distance(b); });
  auto addShape = [&](Shape shape) {
    for (const SolidItem* s : order)
      if (s->shape == shape) {
        addBox(out, *s, eye);
        addPattern(out, *s, frame.camera);
      }
  };
  addShape(Shape::Plate);
  plateEnd_ = out.size() / kSolidStride;
  for (const auto& s : frame.solids)
    if (s.shape == Shape::Box) addShadow(out, s, frame.camera);
  shadowEnd_ = out.size() / kSolidStride;
  addShape(Shape::Box);
}

void Renderer::buildFaces(const SceneFrame& frame) {
  auto& out = textured_.data;
  out.clear();
  constexpr int kFacePixels = 64;  // raster size of face glyphs; the quads scale them to the tile
  for (const auto& f : frame.faces) {
    const GlyphAtlas::Line line = atlas_.layout(f.text, kFacePixels, true);
    if (line.quads.empty()) continue;
    float k = f.height / static_cast<float>(kFacePixels);
    const float inkWidth = line.inkMax.x - line.inkMin.x;
    if (f.maxWidth > 0.0f && inkWidth * k > f.maxWidth) k = f.maxWidth / inkWidth;
    const Vec2 mid = (line.inkMin + line.inkMax) * 0.5f;
    auto at = [&](float x, float y) {
      return f.centre + f.right * ((x - mid.x) * k) + f.up * ((y - mid.y) * k);
    };
    for (const auto& q : line.quads) {
      const Vec3 p[4] = {at(q.min.x, q.min.y), at(q.max.x, q.min.y), at(q.max.x, q.max.y),
                         at(q.min.x, q.max.y)};
      const auto uv = glyphUvs(q);
      for (int i : kQuadOrder) texturedVertex(out, p[i], uv[i], f.colour);
    }
  }
  faceEnd_ = out.size() / kTexturedStride;
}

void Renderer::buildParticles(const SceneFrame& frame, double time) {
  auto& out = textured_.data;
  // Bursts start when their emitter is first seen; forget emitters that are gone.
  std::map<EntityId, double> seen;
  std::vector<Particle> particles;
  for (const auto& e : frame.emitters) {
    auto it = emitterStart_.find(e.id);
    const double start = it != emitterStart_.end() ? it->second : time;
    seen[e.id] = start;
    burstParticles(e.emitter, e.position, e.id, static_cast<float>(time - start), particles);
  }
  emitterStart_ = std::move(seen);
  for (const auto& p : particles) {
    const Vec3 r = frame.camera.right * (p.size * 0.5f), u = frame.camera.up * (p.size * 0.5f);
    const Vec3 c[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : kQuadOrder) texturedVertex(out, c[i], uv[i], p.colour);
  }
}

void Renderer::buildUi(const SceneFrame& frame, const PointerView& pointer, int width, int height) {
  auto& out = ui_.data;
  out.clear();
  auto text = [&](const std::string& s, Vec2 centre, float px, float maxWidth, bool bold,
                  const Vec4& colour) {
    // Lines stack downwards, the block centred on `centre`; too wide a block shrinks to fit.
    std::vector<std::string> lines;
    std::stringstream ss(s);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    if (lines.empty()) return;
    int size = std::max(4, static_cast<int>(std::lround(px)));
    std::vector<GlyphAtlas::Line> laid;
    for (int attempt = 0; attempt < 4; ++attempt) {
      laid.clear();
      float widest = 0.0f;
      for (const auto& l : lines) {
        laid.push_back(atlas_.layout(l, size, bold));
        widest = std::max(widest, laid.back().advance);
      }
      if (maxWidth <= 0.0f || widest <= maxWidth || size <= 6) break;
      size = std::max(6, static_cast<int>(static_cast<float>(size) * maxWidth / widest));
    }
    const float lineHeight = laid[0].ascent - laid[0].descent;
    const float blockTop = centre.y + lineHeight * static_cast<float>(laid.size()) * 0.5f;
    for (std::size_t i = 0; i < laid.size(); ++i) {
      const auto& line = laid[i];
      // Pixel-aligned pens keep small text sharp.
      const float baseline = std::round(blockTop - lineHeight * static_cast<float>(i) - line.ascent);
      const float left = std::round(centre.x - line.advance * 0.5f);
      for (const auto& q : line.quads) {
        const Vec2 p[4] = {{left + q.min.x, baseline + q.min.y},
                           {left + q.max.x, baseline + q.min.y},
                           {left + q.max.x, baseline + q.max.y},
                           {left + q.min.x, baseline + q.max.y}};
        const auto uv = glyphUvs(q);
        for (int k : kQuadOrder) uiVertex(out, p[k], colour, uv[k], Vec2(0.0f), Vec2(0.0f), Vec2(0.0f, 1.0f));
      }
    }
  };
  for (const auto& item : frame.ui) {
    const Vec2 centre = item.rect.centre();
    const Vec2 half = (item.rect.max - item.rect.min) * 0.5f;
    const float s = item.scale;
    switch (item.kind) {
      case UiItem::Kind::Panel: {
        // A panel that fills the screen is a screen of its own: square corners, no shadow.
        const bool screen = item.rect.min.x <= 0.0f && item.rect.min.y <= 0.0f &&
                            item.rect.max.x >= static_cast<float>(width) &&
                            item.rect.max.y >= static_cast<float>(height);
        if (!screen)
          uiBox(out, centre + Vec2(0.0f, -4.0f * s), half, 16.0f * s,
                Vec4(0.0f, 0.0f, 0.0f, 0.35f * item.colour.a), 2.0f);
        uiBox(out, centre, half, screen ? 0.0f : 16.0f * s, item.colour);
        break;
      }
      case UiItem::Kind::Label:
        text(item.text, centre, item.fontSize * s, half.x * 2.0f, item.fontSize >= 44.0f, item.colour);
        break;
      case UiItem::Kind::Button: {
        const bool over = item.rect.contains(pointer.position);
        Vec4 fill = item.colour;
        Vec4 ink = item.ink;
        if (!item.interactable) {
          // Greyed and faded, so a locked button reads as locked without relying on hue.
          fill = Vec4(glm::mix(Vec3(fill), Vec3(0.42f, 0.44f, 0.48f), 0.7f), fill.a * 0.6f);
          ink = Vec4(0.85f, 0.86f, 0.88f, 0.6f);
        } else if (over) {
          fill = scaled(fill, pointer.held ? 0.85f : 1.12f);
        }
        const float lift = item.interactable && !(over && pointer.held) ? 3.0f * s : 1.0f * s;
        uiBox(out, centre + Vec2(0.0f, -lift), half, 12.0f * s, Vec4(0.0f, 0.0f, 0.0f, 0.3f * fill.a), 2.0f);
        uiBox(out, centre, half, 12.0f * s, fill);
        uiBox(out, centre + Vec2(0.0f, half.y * 0.5f), Vec2(half.x - 3.0f * s, half.y * 0.5f - 2.0f * s),
              10.0f * s, Vec4(1.0f, 1.0f, 1.0f, 0.08f));
        text(item.text, centre, std::min(half.y * 0.9f, 30.0f * s), half.x * 1.8f, true, ink);
        break;
      }
      case UiItem::Kind::Slider: {
        const float trackHalf = std::max(2.0f, half.y * 0.16f);
        const float x = item.rect.min.x + item.fraction * (half.x * 2.0f);
        uiBox(out, centre, Vec2(half.x, trackHalf), trackHalf, Vec4(0.2f, 0.22f, 0.28f, 1.0f));
        const float fillHalf = (x - item.rect.min.x) * 0.5f;
        if (fillHalf > 0.5f)
          uiBox(out, Vec2(item.rect.min.x + fillHalf, centre.y), Vec2(fillHalf, trackHalf), trackHalf,
                Vec4(0.25f, 0.55f, 0.85f, 1.0f));
        const float knob = half.y * 0.7f;
        uiBox(out, Vec2(x, centre.y - 2.0f * s), Vec2(knob), knob, Vec4(0.0f, 0.0f, 0.0f, 0.35f), 2.0f);
        uiBox(out, Vec2(x, centre.y), Vec2(knob), knob, Vec4(0.96f, 0.96f, 0.98f, 1.0f));
        break;
      }
    }
  }
}

void Renderer::upload(Batch& batch) {
  gl::BindBuffer(GL_ARRAY_BUFFER, batch.vbo);
  // Orphan and refill: the driver never waits for last frame's draws.
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.data.size() * sizeof(float)),
                 batch.data.empty() ? nullptr : batch.data.data(), GL_STREAM_DRAW);
}

template <typename Clip>
void Renderer::draw(const Batch& batch, int stride, std::size_t first, std::size_t end, Clip clip) {
  if (end <= first) return;
  gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
  if (!record_) return;
  DrawRecord r;
  r.depthTest = gl::IsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  r.blend = gl::IsEnabled(GL_BLEND) == GL_TRUE;
  GLboolean mask = GL_FALSE;
  gl::GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  r.depthWrite = mask == GL_TRUE;
  for (std::size_t v = first; v < end; ++v) {
    const glm::vec4 c = clip(&batch.data[v * static_cast<std::size_t>(stride)]);
    r.corners.push_back({c.x, c.y, c.z, c.w});
  }
  record_->push_back(std::move(r));
}

void Renderer::render(const SceneFrame& frame, int width, int height, double time,
                      const PointerView& pointer) {
  buildSolids(frame);
  buildFaces(frame);
  buildParticles(frame, time);
  buildUi(frame, pointer, width, height);

  if (atlas_.dirty()) {
    gl::BindTexture(GL_TEXTURE_2D, atlasTexture_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas_.side(), atlas_.side(), GL_RED, GL_UNSIGNED_BYTE,
                      atlas_.pixels().data());
    atlas_.markUploaded();
  }

  gl::Viewport(0, 0, width, height);
  // A frame without a camera keeps CameraFrame's default clear colour.
  const Vec4 clear = frame.camera.clearColour;
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Disable(GL_CULL_FACE);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, atlasTexture_);

  if (frame.camera.valid) {
    const glm::mat4 viewProj = frame.camera.projection * frame.camera.view;
    upload(solids_);
    gl::UseProgram(solidProgram_);
    gl::UniformMatrix4fv(gl::GetUniformLocation(solidProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    gl::Uniform3f(gl::GetUniformLocation(solidProgram_, "uLight"), kLight.x, kLight.y, kLight.z);
    gl::Uniform3f(gl::GetUniformLocation(solidProgram_, "uEye"), frame.camera.eye.x, frame.camera.eye.y,
                  frame.camera.eye.z);
    gl::BindVertexArray(solids_.vao);
    const auto total = solids_.data.size() / kSolidStride;
    const auto world = [&](const float* v) { return viewProj * glm::vec4(v[0], v[1], v[2], 1.0f); };
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_BLEND);
    draw(solids_, kSolidStride, 0, plateEnd_, world);
    // Shadows lie over the plates and under the tiles: blended, outside the depth test.
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    draw(solids_, kSolidStride, plateEnd_, shadowEnd_, world);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    draw(solids_, kSolidStride, shadowEnd_, total, world);

    upload(textured_);
    gl::UseProgram(flatProgram_);
    gl::UniformMatrix4fv(gl::GetUniformLocation(flatProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uScreenSpace"), 0);
    gl::BindVertexArray(textured_.vao);
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    const auto texturedTotal = textured_.data.size() / kTexturedStride;
    gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uMode"), 1);
    draw(textured_, kTexturedStride, 0, faceEnd_, world);
    // Particles glow: additive, depth-tested against the board but never hiding each other.
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uMode"), 3);
    draw(textured_, kTexturedStride, faceEnd_, texturedTotal, world);
  }

  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  upload(ui_);
  gl::UseProgram(flatProgram_);
  gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uScreenSpace"), 1);
  gl::Uniform1i(gl::GetUniformLocation(flatProgram_, "uMode"), -1);
  gl::Uniform2f(gl::GetUniformLocation(flatProgram_, "uScreen"), static_cast<float>(width),
                static_cast<float>(height));
  gl::BindVertexArray(ui_.vao);
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  draw(ui_, kUiStride, 0, ui_.data.size() / kUiStride, [&](const float* v) {
    return glm::vec4(v[0] / screen.x * 2.0f - 1.0f, v[1] / screen.y * 2.0f - 1.0f, 0.0f, 1.0f);
  });
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);

  if (atlas_.overflowed()) atlas_.reset();
}

std::vector<std::uint8_t> Renderer::readPixels(int width, int height) const {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadBuffer(GL_BACK);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom-up; images run top-down.
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * stride),
                stride, out.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride));
  return out;
}

}  // namespace tess::desktop

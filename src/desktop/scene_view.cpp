/*
 * Flattens a world's entity tree into a SceneFrame holding solids, faces, particle emitters and UI
 * items. collectScene fills in the camera first, because addFace later reads its right axis, and
 * then walks the tree twice. The first walk, findLandings, works out where tiles in the air will
 * rest; the second, visit, uses those boxes to tint plates and mark airborne solids while it emits
 * items in scene order. addNote appends a message to a frame's UI, and screenSignature condenses
 * the scene names and pointer-taking elements of a world into one number.
 */
#include "desktop/scene_view.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/contacts.h"
#include "engine/world.h"

namespace tess::desktop {

// The first two components are pixels counted from the bottom left, so ndc (0, 0) in an 800 by 600
// window gives (400, 300). The third is the distance in front of the camera, since view space
// looks down -z. For a perspective projection clip.w equals that distance, so a point level with
// the camera has no screen position and one behind it comes out mirrored; check the sign of the
// third component before using the other two.
Vec3 CameraFrame::toScreen(const Vec3& world, int width, int height) const {
  const glm::vec4 v = view * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projection * v;
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(height), -v.z};
}

// Without a camera the result is a default CameraFrame whose valid was not set here, so check
// valid before relying on the matrices.
CameraFrame cameraFrame(const Camera* camera, int width, int height) {
  CameraFrame f;
  if (!camera) return f;
  const Entity& e = camera->entity();
  // mat4_cast expects a unit quaternion; one of another length would bring scaling into the view
  // matrix and into the right and up axes.
  const Quat rotation = glm::normalize(e.rotation());
  f.valid = true;
  f.eye = e.position();
  // Pose only, like the engine's conversions: the camera's scale never distorts the view.
  f.view = glm::inverse(glm::translate(glm::mat4(1.0f), f.eye) * glm::mat4_cast(rotation));
  // Both sides are raised to at least 1 so that a window with no height does not divide by zero: 0
  // by 0 gives an aspect of 1.
  const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  f.projection =
      glm::perspective(glm::radians(camera->fovYFor(aspect)), aspect, camera->nearClip, camera->farClip);
  f.right = rotation * Vec3(1.0f, 0.0f, 0.0f);
  f.up = rotation * Vec3(0.0f, 1.0f, 0.0f);
  f.clearColour = camera->clearColour;
  return f;
}

// Works byte by byte on UTF-8. This cannot split a longer character, because '*' and '-' are ASCII
// and the bytes of multi-byte sequences all lie above that range. Each replaced sign grows the
// string by one or two bytes.
std::string displayFace(const std::string& face) {
  std::string out;
  for (char c : face) {
    if (c == '*')
      out += "\xc3\x97";  // U+00D7 multiplication sign
    else if (c == '-')
      out += "\xe2\x88\x92";  // U+2212 minus sign
    else
      out += c;
  }
  return out;
}

namespace {

constexpr Vec4 kLightFaceInk{0.97f, 0.97f, 0.98f, 1.0f};

// The visual a face text sits on: the first active sibling with a Visual (the tile's look).
const Visual* tileLook(const Entity& face) {
  const Entity* tile = face.parent();
  if (!tile) return nullptr;
  // Child order decides when several siblings qualify. The face itself is skipped, so a Visual on
  // the same entity as the text does not count.
  for (std::size_t i = 0; i < tile->childCount(); ++i) {
    const Entity& c = tile->child(i);
    if (&c == &face || !c.activeSelf()) continue;
    if (const auto* v = c.get<Visual>()) return v;
  }
  // Last resort is a Visual on the parent itself; the result may still be null, and addFace then
  // keeps the text's own colour and applies no lift for thickness.
  return tile->get<Visual>();
}

void addFace(SceneFrame& frame, const Entity& e, const FaceText& ft) {
  FaceItem item;
  item.text = displayFace(ft.text);
  item.colour = ft.colour;
  item.height = ft.height;
  const Quat rot = e.rotation();
  const Vec3 normal = glm::normalize(rot * Vec3(0.0f, 1.0f, 0.0f));
  float lift = 0.0f;
  if (const Visual* look = tileLook(e)) {
    // Dark text on a light look, light text on a dark one (the right look is a deep blue).
    const Vec3 c(look->colour);
    // These are the Rec. 709 luminance weights. A look of (0.1, 0.2, 0.6) scores about 0.21 and
    // gets light ink, while white scores 1.0 and leaves the text its own colour.
    if (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b < 0.5f) item.colour = kLightFaceInk;
    const Vec3 scale = look->entity().lossyScale();
    // Half the scaled thickness carries the text from the middle of the look to its top: a size.y
    // of 0.4 at scale 1 lifts it by 0.2. The small extra offset added to the centre below keeps
    // the text from lying in the same plane as the surface, where the two would flicker.
    lift = look->size.y * scale.y * 0.5f;
    item.maxWidth = look->size.x * scale.x * 0.86f;
  }
  item.centre = e.position() + normal * (lift + 0.004f);
  // Read the way the camera looks: its right axis laid into the top plane.
  Vec3 right = frame.camera.right - normal * glm::dot(frame.camera.right, normal);
  // When the camera's right axis is nearly parallel to the normal, its projection shrinks to
  // nothing and normalising it would divide by zero. The entity's own x axis is perpendicular to
  // the normal, so it can stand in.
  if (glm::length(right) < 1e-4f) right = rot * Vec3(1.0f, 0.0f, 0.0f);
  item.right = glm::normalize(right);
  // The camera's basis is right-handed, so this points to the top of the screen.
  item.up = glm::cross(normal, item.right);
  frame.faces.push_back(std::move(item));
}

// What tiles in the air will land on: each such tile's collider where its body comes to rest.
struct Landings {
  std::vector<EntityId> airborne;   // the tiles
  std::vector<engine::Aabb> boxes;  // their colliders at rest
};

void findLandings(const Entity& e, Landings& out) {
  if (!e.activeSelf()) return;
  const auto* body = e.get<FallingBody>();
  const auto* box = e.get<BoxCollider>();
  // The small tolerance keeps a tile at rest from counting as airborne through rounding in its
  // height.
  if (body && box && e.position().y > body->restHeight + 1e-3f) {
    engine::Aabb rest = engine::worldBox(e, *box);
    // Only the height changes, so the tile is taken to fall straight down. At y 2.5 with a
    // restHeight of 0.5 the drop is 2, and a box from 2.3 to 2.7 ends up at 0.3 to 0.7.
    const float drop = e.position().y - body->restHeight;
    rest.min.y -= drop;
    rest.max.y -= drop;
    out.airborne.push_back(e.id());
    out.boxes.push_back(rest);
  }
  for (std::size_t i = 0; i < e.childCount(); ++i) findLandings(e.child(i), out);
}

bool landsOn(const Entity& plate, const Landings& landings) {
  const auto* box = plate.get<BoxCollider>();
  if (!box || landings.boxes.empty()) return false;
  const engine::Aabb b = engine::worldBox(plate, *box);
  return std::any_of(landings.boxes.begin(), landings.boxes.end(),
                     [&](const engine::Aabb& l) { return engine::touching(l, b); });
}

// Emits an entity's items before those of its children, and skips the whole subtree of an inactive
// entity, as findLandings does.
void visit(SceneFrame& frame, const Entity& e, int width, int height, const Landings& landings) {
  if (!e.activeSelf()) return;
  const float scale = uiScale(width, height);
  for (const auto& c : e.components()) {
    if (const auto* v = dynamic_cast<const Visual*>(c.get())) {
      SolidItem item{e.worldMatrix(), v->size, v->colour, v->shape, v->pattern};
      if (v->shape == Shape::Plate && landsOn(e, landings))
        item.colour = Vec4(glm::mix(Vec3(v->colour), Vec3(1.0f), kLandingMix), v->colour.a);
      // The Visual may sit on the body's entity or directly below it. Only one level up is
      // searched, so a Visual nested deeper is not marked airborne.
      const Entity* tile = e.get<FallingBody>() ? &e : e.parent();
      item.airborne = tile && std::find(landings.airborne.begin(), landings.airborne.end(), tile->id()) !=
                                  landings.airborne.end();
      frame.solids.push_back(item);
    } else if (const auto* ft = dynamic_cast<const FaceText*>(c.get())) {
      addFace(frame, e, *ft);
    } else if (const auto* pe = dynamic_cast<const ParticleEmitter*>(c.get())) {
      frame.emitters.push_back({e.id(), e.position(), *pe});
    } else if (const auto* ui = dynamic_cast<const UiElement*>(c.get())) {
      UiItem item;
      item.id = e.id();
      item.rect = ui->screenRect(width, height);
      item.scale = scale;
      if (const auto* p = dynamic_cast<const Panel*>(ui)) {
        item.kind = UiItem::Kind::Panel;
        item.colour = p->colour;
      } else if (const auto* l = dynamic_cast<const TextLabel*>(ui)) {
        item.kind = UiItem::Kind::Label;
        item.colour = l->colour;
        item.text = l->text;
        item.fontSize = l->fontSize;
      } else if (const auto* b = dynamic_cast<const Button*>(ui)) {
        item.kind = UiItem::Kind::Button;
        item.colour = b->colour;
        item.text = b->label;
        item.interactable = b->interactable;
        item.ink = b->labelColour;
      } else if (const auto* s = dynamic_cast<const Slider*>(ui)) {
        item.kind = UiItem::Kind::Slider;
        const float range = s->maxValue - s->minValue;
        // An empty range would divide by zero and shows as 0. A reversed range still works: from
        // 10 down to 0, a value of 4 gives -6 / -10 = 0.6.
        item.fraction = range != 0.0f ? glm::clamp((s->value - s->minValue) / range, 0.0f, 1.0f) : 0.0f;
      } else {
        // An element of another kind has nothing to fill in, so the half-built item is dropped.
        continue;
      }
      frame.ui.push_back(std::move(item));
    }
  }
  for (std::size_t i = 0; i < e.childCount(); ++i) visit(frame, e.child(i), width, height, landings);
}

}  // namespace

// The label starts as a copy of the panel and so shares its rectangle and scale. Both go to the
// end of frame.ui, panel first, so call this after collectScene. The alpha fades both together:
// 0.5 gives the panel 0.46.
void addNote(SceneFrame& frame, const std::string& text, float alpha, int width, int height) {
  // Above the main menu's bottom row, where the share button that leaves it sits.
  const UiRect place{{0.5f, 0.0f}, {0.0f, 156.0f}, {320.0f, 48.0f}};
  UiItem panel;
  panel.kind = UiItem::Kind::Panel;
  panel.rect = placeRect(place, width, height);
  panel.scale = uiScale(width, height);
  panel.colour = Vec4(0.05f, 0.06f, 0.08f, 0.92f * alpha);
  UiItem label = panel;
  label.kind = UiItem::Kind::Label;
  label.colour = Vec4(0.95f, 0.95f, 0.97f, alpha);
  label.text = text;
  label.fontSize = 30.0f;
  frame.ui.push_back(std::move(panel));
  frame.ui.push_back(std::move(label));
}

// Equal signatures mean, barring a hash collision, the same scene names and the same active
// pointer-taking elements in the same order. Moving an element or changing its text does not alter
// the result.
std::uint64_t screenSignature(const engine::World& world) {
  // FNV-1a over the scene names and the ids of the elements, in scene order.
  std::uint64_t h = 14695981039346656037ull;
  // Feeds in the eight bytes lowest first by shifting, so the result does not depend on the
  // machine's byte order.
  const auto mix = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  for (const std::string* name : {&world.activeSceneName(), &world.pendingScene()}) {
    for (const char c : *name) mix(static_cast<unsigned char>(c));
    // Ends each name with a value that UTF-8 text does not contain, so that "ab" then "c" hashes
    // differently from "a" then "bc".
    mix(0xff);
  }
  std::function<void(const Entity&)> visit = [&](const Entity& e) {
    if (!e.activeSelf()) return;
    for (const auto& c : e.components())
      if (const auto* ui = dynamic_cast<const UiElement*>(c.get()); ui && ui->takesPointer()) mix(e.id());
    for (std::size_t i = 0; i < e.childCount(); ++i) visit(e.child(i));
  };
  for (const auto& root : world.roots()) visit(*root);
  return h;
}

SceneFrame collectScene(const engine::World& world, int width, int height) {
  SceneFrame frame;
  frame.camera = cameraFrame(world.mainCamera(), width, height);
  Landings landings;
  // This pass must finish over every root before the next one starts, since a plate can come
  // earlier in the scene than the tile that will land on it.
  for (const auto& root : world.roots()) findLandings(*root, landings);
  for (const auto& root : world.roots()) visit(frame, *root, width, height, landings);
  return frame;
}

}  // namespace tess::desktop

#pragma once
// Authoring helpers for tiles and snap targets, used by every scene that shows tiles (the
// gameplay boards and the title animation). A tile is an entity with a box collider whose
// child 0 is its face text and children 1 to 4 its looks, named as the rules expect.
#include <string>

#include "boards/geometry.h"
#include "platform/builtins.h"
#include "platform/engine.h"

namespace tess::content {

// Look colours. Right (a dark blue) and wrong (a light orange) differ in lightness as well as
// hue, so they stay apart for every kind of colour vision, and each carries its own mark.
inline constexpr Vec4 kIdleColour{0.93f, 0.90f, 0.82f, 1.0f};
inline constexpr Vec4 kRightColour{0.12f, 0.40f, 0.78f, 1.0f};
inline constexpr Vec4 kWrongColour{0.98f, 0.66f, 0.20f, 1.0f};
inline constexpr Vec4 kMovedColour{0.98f, 0.80f, 0.35f, 1.0f};
inline constexpr Vec4 kSlotColour{0.36f, 0.41f, 0.52f, 1.0f};
inline constexpr Vec4 kTrayColour{0.22f, 0.25f, 0.31f, 1.0f};
inline constexpr Vec4 kTrayBackdropColour{0.18f, 0.20f, 0.26f, 1.0f};

// A tile with its face text and four looks, `IdleLook` on. No collider or behaviour: callers
// add what the tile needs.
inline Entity& makeTile(Engine& engine, Entity* parent, std::string name, const std::string& face,
                        const Vec3& position, const std::string& tag) {
  Entity& tile = engine.createEntity(std::move(name), parent);
  tile.setPosition(position);
  tile.setTag(tag);
  Entity& text = engine.createEntity("Face", &tile);
  auto& faceText = text.add<FaceText>();
  faceText.text = face;
  const Vec4 colours[4] = {kIdleColour, kRightColour, kWrongColour, kMovedColour};
  const Pattern patterns[4] = {Pattern::None, Pattern::Tick, Pattern::Cross, Pattern::Outline};
  for (int i = 0; i < 4; ++i) {
    Entity& look = engine.createEntity(rules::kLookNames[static_cast<std::size_t>(i)], &tile);
    auto& visual = look.add<Visual>();
    visual.size = boards::kTileVisual;
    visual.colour = colours[i];
    visual.pattern = patterns[i];
    look.setActive(i == 0);
  }
  return tile;
}

// A flat slot or tray-cell plate.
inline Entity& makePlate(Engine& engine, Entity* parent, std::string name, const Vec3& position,
                         const std::string& tag, const Vec4& colour) {
  Entity& plate = engine.createEntity(std::move(name), parent);
  plate.setPosition(position);
  plate.setTag(tag);
  auto& visual = plate.add<Visual>();
  visual.shape = Shape::Plate;
  visual.size = boards::kTargetVisual;
  visual.colour = colour;
  return plate;
}

}  // namespace tess::content

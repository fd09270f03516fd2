#include "content/gameplay_scene.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "content/geometry.h"
#include "content/rule_families.h"
#include "content/sound_template.h"
#include "content/tiles.h"
#include "play/move_with_mouse.h"
#include "play/tile.h"
#include "play/tile_contacts.h"

namespace tess::content {

namespace {

play::LevelController& addController(Entity& entity, packs::Pack pack) {
  play::LevelController* controller = nullptr;
  switch (pack) {
    case packs::Pack::Beginner:
      controller = &entity.add<play::BeginnerLevelManager>();
      break;
    case packs::Pack::Easy:
      controller = &entity.add<play::EasyLevelManager>();
      break;
    case packs::Pack::Normal:
      controller = &entity.add<play::NormalLevelManager>();
      break;
  }
  registerRules(*controller);
  return *controller;
}

// Handlers reach the controller through its entity id: a button never holds a stale pointer.
std::function<void()> handler(Engine& engine, EntityId controller, void (play::LevelController::*method)()) {
  return [&engine, controller, method] {
    if (Entity* e = engine.resolve(controller))
      if (auto* c = e->get<play::LevelController>()) (c->*method)();
  };
}

Entity& makeButton(Engine& engine, Entity* parent, const std::string& name, const UiRect& rect,
                   std::function<void()> onClick) {
  Entity& entity = engine.createEntity(name, parent);
  auto& button = entity.add<Button>();
  button.label = name;
  button.rect = rect;
  button.onClick = std::move(onClick);
  return entity;
}

// A shallow strip under the tray cells, so the tray reads as apart from the board. Drawn only:
// it has no collider and takes part in nothing.
void addTrayBackdrop(Engine& engine, Entity& root, const std::vector<Vec3>& trays) {
  if (trays.empty()) return;
  Vec3 lo = trays.front();
  Vec3 hi = trays.front();
  for (const Vec3& t : trays) {
    lo = glm::min(lo, t);
    hi = glm::max(hi, t);
  }
  Entity& strip = engine.createEntity("TrayBackdrop", &root);
  strip.setPosition(Vec3((lo.x + hi.x) * 0.5f, kRestHeight - 0.045f, (lo.z + hi.z) * 0.5f));
  auto& visual = strip.add<Visual>();
  visual.shape = Shape::Plate;
  visual.size = Vec3(hi.x - lo.x + kPitch, 0.02f, hi.z - lo.z + kPitch);
  visual.colour = kTrayBackdropColour;
}

void addBoard(Engine& engine, Entity& root, const Board& board, play::LevelObjectSet& set, Entity& pick,
              Entity& drop) {
  for (std::size_t i = 0; i < board.fixed.size(); ++i) {
    Entity& tile = makeTile(engine, &root, "Fixed_" + std::to_string(i), board.fixed[i].face,
                            board.fixed[i].position, play::kTagStatic);
    tile.add<BoxCollider>().size = kFixedTileCollider;
    set.StaticObject.push_back(&tile);
  }
  for (std::size_t i = 0; i < board.slots.size(); ++i) {
    Entity& slot = makePlate(engine, &root, "Slot_" + std::to_string(i), board.slots[i].position,
                             play::kTagBlank, kSlotColour);
    slot.get<Visual>()->pattern = Pattern::Outline;  // an empty place to fill, unlike a tray cell
    slot.add<BoxCollider>().size = kTargetCollider;
    slot.add<play::BlankObjectManager>();
    // Slots carry the drop sound: it plays when a tile lands on one. Tray cells stay silent, or
    // every board would clatter as its tiles settle onto the tray when it is shown.
    slot.add<play::DropSound>().DropSoundClip = &drop;
    set.BlankObject.push_back(&slot);
  }
  for (std::size_t i = 0; i < board.trays.size(); ++i) {
    Entity& cell = makePlate(engine, &root, "Tray_" + std::to_string(i), board.trays[i], play::kTagDummyCube,
                             kTrayColour);
    cell.add<BoxCollider>().size = kTargetCollider;
    set.DummyObject.push_back(&cell);
  }
  addTrayBackdrop(engine, root, board.trays);
  for (std::size_t i = 0; i < board.tileCount(); ++i) {
    const bool hasStart = i < board.startTray.size() && board.startTray[i] >= 0 &&
                          static_cast<std::size_t>(board.startTray[i]) < board.trays.size();
    if (!hasStart)
      throw std::invalid_argument(board.sourceFile + ":" + std::to_string(board.sourceLine) + ": tile " +
                                  std::to_string(i) + " of " + board.setName + " has no start tray cell");
    Entity& tile = makeTile(engine, &root, "Tile_" + std::to_string(i), board.tileFace(i), board.tileStart(i),
                            play::kTagMoveble);
    tile.add<BoxCollider>().size = kLooseTileCollider;
    tile.add<FallingBody>().restHeight = kRestHeight;
    tile.add<play::MoveWithMouse>().PickSound = &pick;
    tile.add<play::MovebleObjectManager>();
    set.MovebleObject.push_back(&tile);
  }
}

}  // namespace

play::LevelController& buildGameplayScene(Engine& engine, packs::Pack pack,
                                          const std::vector<Board>& boards) {
  const packs::PackInfo& info = packs::packInfo(pack);

  Entity& cameraEntity = engine.createEntity("Camera");
  cameraEntity.setPosition(kCameraPosition);
  cameraEntity.setRotation(gameplayCameraRotation());
  cameraEntity.add<Camera>().fovYDegrees = kCameraFovY;

  Entity& managerEntity = engine.createEntity("LevelManager");
  play::LevelController& controller = addController(managerEntity, pack);

  Entity& click = soundTemplate(engine, "ClickSound", "click");
  Entity& clap = soundTemplate(engine, "ClapSound", "clap");
  Entity& pick = soundTemplate(engine, "PickSound", "pick");
  Entity& drop = soundTemplate(engine, "DropSound", "drop");
  controller.ButtonClick = &click;
  controller.ClapSound = &clap;
  controller.Clap.resize(1);

  // Two bursts over the far corners of the board, clear of the tray.
  const Vec3 burstAt[2] = {{-5.0f, 2.0f, 2.5f}, {5.0f, 2.0f, 2.5f}};
  for (int i = 0; i < 2; ++i) {
    Entity& particle = engine.createTemplate("Particle_" + std::to_string(i));
    particle.setPosition(burstAt[i]);
    particle.add<ParticleEmitter>();
    controller.Particle.push_back(&particle);
  }
  controller.ParticleObject.resize(controller.Particle.size());

  // Only the stored level's root starts active, so the first physics step sees one board alone;
  // the controller switches the roots every frame from then on.
  const int stored = engine.prefs().getInt(info.levelKey);
  Entity& levels = engine.createEntity("Levels");
  for (int n = 1; n <= info.levelCount; ++n) {
    Entity& root = engine.createEntity("Level_" + std::to_string(n), &levels);
    root.setActive(n == stored);
    controller.Levels.push_back(&root);
  }
  for (const Board& board : boards) {
    if (board.level < 1 || board.level > info.levelCount) continue;
    Entity& root = *controller.Levels[static_cast<std::size_t>(board.level - 1)];
    addBoard(engine, root, board, controller.LevelSets[board.setName], pick, drop);
  }

  // UI, in reference pixels of a 720-high screen. The camera leaves a band above the board's far
  // edge free at every aspect ratio (the board reaches the screen's sides near the tray), so the
  // level text and all three buttons share that band.
  Entity& textEntity = engine.createEntity("LevelNoText");
  auto& label = textEntity.add<TextLabel>();
  label.rect = {{0.5f, 1.0f}, {0.0f, -42.0f}, {220.0f, 56.0f}};
  label.fontSize = 40.0f;
  controller.LevelNoText = &label;

  const EntityId id = managerEntity.id();
  const Vec2 buttonSize(150.0f, 60.0f);
  makeButton(engine, nullptr, "BACK", {{0.0f, 1.0f}, {95.0f, -42.0f}, buttonSize},
             handler(engine, id, &play::LevelController::BACK));
  Entity& nextButton = engine.createEntity("NextButton");
  makeButton(engine, &nextButton, "NEXT", {{1.0f, 1.0f}, {-265.0f, -42.0f}, buttonSize},
             handler(engine, id, &play::LevelController::NEXT));
  nextButton.setActive(false);
  controller.NextButton = &nextButton;
  makeButton(engine, nullptr, "RETRY", {{1.0f, 1.0f}, {-95.0f, -42.0f}, buttonSize},
             handler(engine, id, &play::LevelController::RETRY));
  return controller;
}

}  // namespace tess::content

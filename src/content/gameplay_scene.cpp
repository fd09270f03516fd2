#include "content/gameplay_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "boards/geometry.h"
#include "content/rule_families.h"
#include "content/sound_template.h"
#include "content/tiles.h"
#include "content/ui_layout.h"
#include "play/move_with_mouse.h"
#include "play/tile.h"
#include "play/tile_contacts.h"

namespace tess::content {

using namespace boards;  // the boards this scene root builds from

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

Entity& makeButton(Engine& engine, Entity* parent, const std::string& name, const std::string& label,
                   const UiRect& rect, std::function<void()> onClick) {
  Entity& entity = engine.createEntity(name, parent);
  auto& button = entity.add<Button>();
  button.label = label;
  button.rect = rect;
  button.onClick = std::move(onClick);
  return entity;
}

// Shallow strips under the tray cells, so the tray reads as apart from the board: one per run of
// tray cells along a grid row, a run broken where more than two empty cells part them (so cells
// left and right of the board on one row do not join across it). Drawn only: no collider, part of nothing.
void addTrayBackdrop(Engine& engine, Entity& root, const std::vector<Vec3>& trays, const packs::Grid& grid) {
  std::vector<Vec3> cells = trays;
  std::sort(cells.begin(), cells.end(),
            [](const Vec3& a, const Vec3& b) { return a.z != b.z ? a.z > b.z : a.x < b.x; });
  const float sameRow = grid.pitch * 0.25f;
  const float widestGap = grid.pitch * 3.0f - sameRow;
  int strips = 0;
  for (std::size_t first = 0; first < cells.size();) {
    std::size_t last = first;
    while (last + 1 < cells.size() && std::fabs(cells[last + 1].z - cells[first].z) < sameRow &&
           cells[last + 1].x - cells[last].x < widestGap)
      ++last;
    const Vec3 lo = cells[first];
    const Vec3 hi = cells[last];
    Entity& strip =
        engine.createEntity(strips == 0 ? "TrayBackdrop" : "TrayBackdrop_" + std::to_string(strips), &root);
    strip.setPosition(Vec3((lo.x + hi.x) * 0.5f, kRestHeight - 0.045f, lo.z));
    auto& visual = strip.add<Visual>();
    visual.shape = Shape::Plate;
    visual.size = Vec3(hi.x - lo.x + grid.pitch, 0.02f, grid.pitch);
    visual.colour = kTrayBackdropColour;
    ++strips;
    first = last + 1;
  }
}

// Tiles, slots and tray cells take the grid's scale; their collider sizes stay as the rules set
// them, so the world sizes scale with it.
void scaleTo(Entity& entity, float scale) {
  entity.setLocalScale(Vec3(scale));
  if (entity.childCount() > rules::kFaceChild)
    if (auto* face = entity.child(rules::kFaceChild).get<FaceText>()) face->height *= scale;
}

void addBoard(Engine& engine, Entity& root, const Board& board, play::LevelObjectSet& set, Entity& pick,
              Entity& drop) {
  const float scale = board.grid.scale;
  for (std::size_t i = 0; i < board.fixed.size(); ++i) {
    Entity& tile = makeTile(engine, &root, "Fixed_" + std::to_string(i), board.fixed[i].face,
                            board.fixed[i].position, play::kTagStatic);
    tile.add<BoxCollider>().size = kFixedTileCollider;
    scaleTo(tile, scale);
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
    scaleTo(slot, scale);
    set.BlankObject.push_back(&slot);
  }
  for (std::size_t i = 0; i < board.trays.size(); ++i) {
    Entity& cell = makePlate(engine, &root, "Tray_" + std::to_string(i), board.trays[i], play::kTagDummyCube,
                             kTrayColour);
    cell.add<BoxCollider>().size = kTargetCollider;
    scaleTo(cell, scale);
    set.DummyObject.push_back(&cell);
  }
  addTrayBackdrop(engine, root, board.trays, board.grid);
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
    scaleTo(tile, scale);
    set.MovebleObject.push_back(&tile);
  }
  // The cells of each listed equation, in the rule's order: bare entities where the tiles that
  // fill them come to rest, read by position only.
  for (std::size_t k = 0; k < board.equations.size(); ++k) {
    Entity& equation = engine.createEntity("Equ_" + std::to_string(k + 1), &root);
    std::array<Entity*, 5> cells{};
    for (std::size_t i = 0; i < 5; ++i) {
      cells[i] = &engine.createEntity("Cell_" + std::to_string(i), &equation);
      cells[i]->setPosition(board.equations[k][i]);
    }
    set.Equ.push_back(cells);
  }
}

}  // namespace

play::LevelController& buildGameplayScene(Engine& engine, packs::Pack pack,
                                          const std::vector<Board>& boards) {
  const packs::PackInfo& info = packs::packInfo(pack);

  // One file, one grid: the camera frames the grid its boards share.
  const CameraPose camera = gameplayCamera(boards.empty() ? info.defaultGrid : boards.front().grid);
  Entity& cameraEntity = engine.createEntity("Camera");
  cameraEntity.setPosition(camera.position);
  cameraEntity.setRotation(camera.rotation());
  auto& lens = cameraEntity.add<Camera>();
  lens.fovYDegrees = kCameraFovY;
  lens.fitAspect = kCameraFitAspect;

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
  addRuleState(controller, boards);

  // UI, in reference pixels of a 720-high screen. The camera leaves a band above the board's far
  // edge free at every aspect ratio (the board reaches the screen's sides near the tray), so the
  // level text and all three buttons share that band.
  Entity& textEntity = engine.createEntity("LevelNoText");
  auto& label = textEntity.add<TextLabel>();
  label.rect = {{0.5f, 1.0f}, {0.0f, -42.0f}, {220.0f, 56.0f}};
  label.fontSize = 40.0f;
  controller.LevelNoText = &label;

  const EntityId id = managerEntity.id();
  // Back and Retry on the left, Next alone on the right, where it cannot be taken for Retry.
  makeButton(engine, nullptr, "BACK", kBackLabel, kBackButtonRect,
             handler(engine, id, &play::LevelController::BACK));
  Entity& nextButton = engine.createEntity("NextButton");
  Entity& next = makeButton(engine, &nextButton, "NEXT", "Next \xe2\x86\x92", kForwardButtonRect,
                            handler(engine, id, &play::LevelController::NEXT));
  next.get<Button>()->colour = kForwardColour;
  next.get<Button>()->labelColour = kForwardInk;
  nextButton.setActive(false);
  controller.NextButton = &nextButton;
  UiRect retry = kBackButtonRect;
  retry.offset.x += 170.0f;
  makeButton(engine, nullptr, "RETRY", "Retry", retry, handler(engine, id, &play::LevelController::RETRY));
  return controller;
}

}  // namespace tess::content

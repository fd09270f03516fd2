#include "run/fixtures.h"

#include <memory>
#include <string>

#include "boards/board.h"
#include "content/gameplay_scene.h"
#include "content/tiles.h"
#include "play/level_controller.h"
#include "play/tile.h"

namespace tess::run {
namespace {

constexpr Vec3 kTargetBox{0.3f, 0.2f, 0.3f};

// Stand-in for the game's drag: the same ride above the pointer (measured with the pointer
// lowered by 15 % of the screen height at the press), so the runner's steering is exercised
// without the game's scene gate.
class FixtureDrag : public ComponentOf<FixtureDrag> {
 public:
  void onCreate() override { ride_ = static_cast<int>(std::int64_t{engine().screenHeight()} * 15 / 100); }
  void onPointerPress() override {
    held_ = true;
    const Vec2 m = engine().pointer().position;
    depth_ = engine().worldToScreen(entity().position()).z;
    const Vec3 lowered{m.x, m.y - static_cast<float>(ride_), depth_};
    offset_ = entity().position() - engine().screenToWorld(lowered);
  }
  void onPointerDrag() override {
    if (!held_) return;
    const Vec2 m = engine().pointer().position;
    entity().setPosition(engine().screenToWorld(Vec3{m.x, m.y, depth_}) + offset_);
  }
  void onPointerRelease() override { held_ = false; }
  void lateUpdate() override {
    if (!held_) return;
    Vec3 p = entity().position();
    p.y = boards::kHoverHeight;
    entity().setPosition(p);
  }

 private:
  bool held_ = false;
  int ride_ = 0;
  float depth_ = 0.0f;
  Vec3 offset_{0.0f};
};

// Stand-in for the game's contact rules: a released tile snaps onto the slot or tray cell it
// touches.
class FixtureSnap : public ComponentOf<FixtureSnap> {
 public:
  void onContactBegin(Entity& other) override { snap(other); }
  void onContactStay(Entity& other) override { snap(other); }

 private:
  void snap(Entity& other) {
    if (engine().pointer().held) return;
    if (other.tag() == play::kTagBlank || other.tag() == play::kTagDummyCube)
      entity().setPosition(other.position());
  }
};

Entity& makeCamera(Engine& engine) {
  Entity& camera = engine.createEntity("Camera");
  const Vec3 eye{0.0f, 11.0f, -7.0f};
  const Vec3 target{0.0f, 0.0f, -1.0f};
  camera.setPosition(eye);
  camera.setRotation(glm::quatLookAt(glm::normalize(target - eye), Vec3{0.0f, 1.0f, 0.0f}));
  camera.add<Camera>();
  return camera;
}

// A tile as the game's rules expect it (child 0 the face, children 1-4 the looks), with a collider.
Entity& makeTile(Engine& engine, Entity* parent, const std::string& name, const std::string& face, Vec3 at,
                 const std::string& tag) {
  Entity& tile = content::makeTile(engine, parent, name, face, at, tag);
  tile.add<BoxCollider>().size = Vec3{1.0f};
  return tile;
}

Entity& makeTarget(Engine& engine, Entity* parent, const std::string& name, Vec3 at, const std::string& tag,
                   const Vec4& colour) {
  Entity& target = content::makePlate(engine, parent, name, at, tag, colour);
  target.add<BoxCollider>().size = kTargetBox;
  return target;
}

Entity& makeSoundTemplate(Engine& engine, const std::string& name, const std::string& clip) {
  Entity& templ = engine.createTemplate(name);
  auto& source = templ.add<AudioSource>();
  source.clip = clip;
  source.playOnCreate = true;
  return templ;
}

Button& makeButton(Engine& engine, const std::string& name, Vec2 offset) {
  auto& button = engine.createEntity(name).add<Button>();
  button.label = name;
  button.rect.offset = offset;
  return button;
}

void buildBoard(Engine& engine) {
  makeCamera(engine);
  Entity& board = engine.createEntity("Board");
  const Vec3 trays[] = {{-2.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, {2.0f, 0.0f, -3.0f}};
  for (int i = 0; i < 3; ++i)
    makeTarget(engine, &board, "Tray_" + std::to_string(i), trays[i], play::kTagDummyCube,
               content::kTrayColour);
  makeTarget(engine, &board, "Slot_0", {0.0f, 0.0f, 1.0f}, play::kTagBlank, content::kSlotColour);
  makeTile(engine, &board, "Fixed_0", "3", {-2.0f, 0.0f, 1.0f}, play::kTagStatic);
  // A bare spot with nothing to snap to: a tile dropped there shows how exactly it was carried.
  engine.createEntity("Spot", &board).setPosition({2.5f, 0.0f, -0.5f});
  for (int i = 0; i < 2; ++i) {
    Entity& tile = makeTile(engine, &board, "Tile_" + std::to_string(i), std::to_string(i + 1), trays[i],
                            play::kTagMoveble);
    tile.add<FallingBody>();
    tile.add<FixtureDrag>();
    tile.add<FixtureSnap>();
  }

  Entity* click = &makeSoundTemplate(engine, "ClickSound", "click");
  Button& play = makeButton(engine, "PLAY", {0.0f, -300.0f});
  play.rect.anchor = {0.5f, 1.0f};
  Entity* carrier = &play.entity();
  play.onClick = [&engine, click, carrier] {
    engine.prefs().setInt("Clicks", engine.prefs().getInt("Clicks") + 1);
    spawnOneShot(engine, *click, *carrier, 1.0f);
  };
  Button& locked = makeButton(engine, "LOCKED", {250.0f, -300.0f});
  locked.rect.anchor = {0.5f, 1.0f};
  locked.interactable = false;
  locked.onClick = [&engine] { engine.prefs().setInt("LockedClicks", 1); };
  Button& hidden = makeButton(engine, "HIDDEN", {-250.0f, -300.0f});
  hidden.rect.anchor = {0.5f, 1.0f};
  hidden.entity().setActive(false);

  auto& slider = engine.createEntity("Volume").add<Slider>();
  slider.rect.anchor = {0.5f, 1.0f};
  slider.rect.offset = {0.0f, -80.0f};
  slider.rect.size = {400.0f, 30.0f};
  slider.value = 0.25f;
  auto& title = engine.createEntity("Title").add<TextLabel>();
  title.text = "Fixture board";
  title.rect.anchor = {0.5f, 1.0f};
  title.rect.offset = {0.0f, -30.0f};
}

void buildMenu(Engine& engine) {
  makeCamera(engine);
  Button& back = makeButton(engine, "BACK", {0.0f, 0.0f});
  back.onClick = [&engine] { engine.loadScene(kFixtureBoard); };
  engine.createEntity("Caption").add<TextLabel>().text = "Fixture menu";
}

// Two small boards through the game's own gameplay-scene builder, judged by the real Beginner
// rules of levels 1 and 2: level 1 is one tile onto one slot, level 2 two tiles onto two slots.
std::vector<boards::Board> fixtureBoards() {
  boards::Board one;
  one.level = 1;
  one.setName = "Level_1";
  one.fixed = {{"=", {3.0f, 0.0f, 1.0f}}};
  one.slots = {{"1", {0.0f, 0.0f, 1.0f}}};
  one.trays = {{0.0f, 0.0f, -3.0f}};
  one.startTray = {0};

  boards::Board two;
  two.level = 2;
  two.setName = "Level_2";
  two.fixed = {{"=", {3.0f, 0.0f, 1.0f}}};
  two.slots = {{"1", {-1.0f, 0.0f, 1.0f}}, {"2", {1.0f, 0.0f, 1.0f}}};
  two.trays = {{-2.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, {2.0f, 0.0f, -3.0f}};
  two.startTray = {0, 1};
  return {one, two};
}

void buildGameplay(Engine& engine) {
  content::buildGameplayScene(engine, packs::Pack::Beginner, fixtureBoards());
}

// Where the fixture levels' BACK leads.
void buildLevelSelect(Engine& engine) {
  engine.createEntity("Caption").add<TextLabel>().text = "Fixture levels";
}

}  // namespace

void registerFixtureScenes(engine::World& world) {
  world.registerScene(kFixtureBoard, buildBoard);
  world.registerScene(kFixtureMenu, buildMenu);
  // Named like the game's scene because the game's drag acts only in its gameplay scenes.
  world.registerScene("Beginner", buildGameplay);
  world.registerScene("BeginnerPack", buildLevelSelect);
}

}  // namespace tess::run

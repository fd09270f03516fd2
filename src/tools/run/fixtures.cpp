#include "script/fixtures.h"

#include <memory>
#include <string>

#include "play/level_controller.h"
#include "play/move_with_mouse.h"
#include "play/tile.h"
#include "play/tile_contacts.h"

namespace tess::script {
namespace {

constexpr float kHover = 0.6f;
constexpr Vec3 kTargetBox{0.3f, 0.2f, 0.3f};

// Stand-in for the game's drag: the same ride above the pointer (measured with the pointer
// lowered by 15 % of the screen height at the press), so the runner's steering is exercised
// without the game's scene gate.
class FixtureDrag : public ComponentOf<FixtureDrag> {
 public:
  void onCreate() override { ride_ = engine().screenHeight() * 15 / 100; }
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
    p.y = kHover;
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
    if (other.tag() == play::kTagBlank || other.tag() == play::kTagDummyCube) entity().setPosition(other.position());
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

// A tile as the game's rules expect it: child 0 the face, children 1-4 the looks.
Entity& makeTile(Engine& engine, Entity* parent, const std::string& name, const std::string& face, Vec3 at,
                 const std::string& tag) {
  Entity& tile = engine.createEntity(name, parent);
  tile.setPosition(at);
  tile.setTag(tag);
  engine.createEntity("Face", &tile).add<FaceText>().text = face;
  const char* looks[] = {"IdleLook", "RightLook", "WrongLook", "MovedLook"};
  for (int i = 0; i < 4; ++i) {
    Entity& look = engine.createEntity(looks[i], &tile);
    look.add<Visual>();
    look.setActive(i == 0);
  }
  tile.add<BoxCollider>().size = Vec3{1.0f};
  return tile;
}

Entity& makeTarget(Engine& engine, Entity* parent, const std::string& name, Vec3 at, const std::string& tag) {
  Entity& target = engine.createEntity(name, parent);
  target.setPosition(at);
  target.setTag(tag);
  target.add<BoxCollider>().size = kTargetBox;
  auto& plate = target.add<Visual>();
  plate.shape = Shape::Plate;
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
  for (int i = 0; i < 3; ++i) makeTarget(engine, &board, "Tray_" + std::to_string(i), trays[i], play::kTagDummyCube);
  makeTarget(engine, &board, "Slot_0", {0.0f, 0.0f, 1.0f}, play::kTagBlank);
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

// One level of the Beginner frame with the game's own tile components: two tiles, their two
// slots, three tray cells and a fixed tile. Complete when each tile lies on its own slot.
void buildGameplay(Engine& engine) {
  makeCamera(engine);
  Entity& managerEntity = engine.createEntity("LevelManager");
  auto& manager = managerEntity.add<play::BeginnerLevelManager>();
  manager.ButtonClick = &makeSoundTemplate(engine, "ButtonClick", "click");
  manager.ClapSound = &makeSoundTemplate(engine, "ClapSound", "clap");
  manager.Clap.resize(1);
  Entity* pick = &makeSoundTemplate(engine, "PickSound", "pick");

  auto& text = engine.createEntity("LevelNoText").add<TextLabel>();
  text.rect.anchor = {0.5f, 1.0f};
  text.rect.offset = {0.0f, -30.0f};
  manager.LevelNoText = &text;

  Entity& nextRoot = engine.createEntity("NextButton");
  auto& next = engine.createEntity("NEXT", &nextRoot).add<Button>();
  next.label = "NEXT";
  next.rect.offset = {0.0f, -200.0f};
  next.onClick = [&manager] { manager.NEXT(); };
  nextRoot.setActive(false);
  manager.NextButton = &nextRoot;
  Button& retry = makeButton(engine, "RETRY", {-300.0f, -300.0f});
  retry.onClick = [&manager] { manager.RETRY(); };

  Entity& levels = engine.createEntity("Levels");
  Entity& level = engine.createEntity("Level_1", &levels);
  manager.Levels.push_back(&level);
  play::LevelObjectSet& set = manager.LevelSets["Level_1"];
  const Vec3 trays[] = {{-2.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -3.0f}, {2.0f, 0.0f, -3.0f}};
  const Vec3 slots[] = {{-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 3; ++i)
    set.DummyObject.push_back(
        &makeTarget(engine, &level, "Tray_" + std::to_string(i), trays[i], play::kTagDummyCube));
  for (int i = 0; i < 2; ++i) {
    Entity& slot = makeTarget(engine, &level, "Slot_" + std::to_string(i), slots[i], play::kTagBlank);
    slot.add<play::BlankObjectManager>();
    set.BlankObject.push_back(&slot);
  }
  set.StaticObject.push_back(&makeTile(engine, &level, "Fixed_0", "=", {3.0f, 0.0f, 1.0f}, play::kTagStatic));
  for (int i = 0; i < 2; ++i) {
    Entity& tile =
        makeTile(engine, &level, "Tile_" + std::to_string(i), std::to_string(i + 1), trays[i], play::kTagMoveble);
    tile.add<FallingBody>();
    tile.add<play::MoveWithMouse>().PickSound = pick;
    tile.add<play::MovebleObjectManager>();
    set.MovebleObject.push_back(&tile);
  }

  manager.addRule({1, "LEVEL_1", "Level_1", [](play::LevelController& c) {
                     play::LevelObjectSet& s = *c.levelSet("Level_1");
                     bool home = true;
                     for (std::size_t i = 0; i < s.MovebleObject.size(); ++i)
                       home = home && play::samePlace(*s.MovebleObject[i], *s.BlankObject[i]);
                     if (home) {
                       c.completionPath(s, c.pack().unlockKey(2));
                       return;
                     }
                     c.trayPass(s);
                     c.slotPass(s);
                   }});
}

// Where the fixture level's NEXT (after its only level) and BACK lead.
void buildLevelSelect(Engine& engine) { engine.createEntity("Caption").add<TextLabel>().text = "Fixture levels"; }

}  // namespace

void registerFixtureScenes(engine::World& world) {
  world.registerScene(kFixtureBoard, buildBoard);
  world.registerScene(kFixtureMenu, buildMenu);
  // Named like the game's scene because the game's drag acts only in its gameplay scenes.
  world.registerScene("Beginner", buildGameplay);
  world.registerScene("BeginnerPack", buildLevelSelect);
}

}  // namespace tess::script

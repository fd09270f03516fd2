#include "content/menu_scenes.h"

#include <functional>
#include <string>

#include "content/sound_template.h"
#include "content/tiles.h"
#include "content/ui_layout.h"
#include "frontend/anim_manager.h"
#include "frontend/background_sound.h"
#include "frontend/level_packs_manager.h"
#include "frontend/main_menu_manager.h"
#include "frontend/pack_select_manager.h"
#include "play/level_controller.h"

namespace tess::content {
namespace {

// ---- UI layout, in reference pixels of a 720-pixel-high screen ----
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.0f};
const UiRect kTitleRect{kTop, {0.0f, -70.0f}, {640.0f, 72.0f}};
// The settings screen: the backdrop's colour, so it reads as a screen rather than a box.
constexpr Vec4 kPanelColour{0.12f, 0.13f, 0.17f, 1.0f};

// The title animation's camera looks down on the table from the player's side, like the
// gameplay camera, so the faces read the same way; the title row sits in the top quarter.
constexpr Vec3 kTitleCameraPosition{0.0f, 12.0f, -7.5f};
constexpr Vec3 kTitleCameraTarget{0.0f, 0.0f, -1.0f};
constexpr float kTitleCameraFovY = 40.0f;
constexpr float kTitleRowZ = 2.4f;
constexpr float kTitlePitch = 1.3f;  // the spacing of the Beginner boards
// Where the title tiles wait before they fly: above and below the title row and beside the play
// button. Each tile flies a straight line to its slot, so the starts are placed such that no
// flight crosses another tile, another slot or a button. Seen from the player's side +x is on
// the left.
constexpr Vec3 kTitleTileStarts[6] = {{4.5f, 0.0f, -1.3f}, {2.3f, 0.0f, 4.3f},   {0.35f, 0.0f, 0.2f},
                                      {-0.9f, 0.0f, 4.2f}, {-2.25f, 0.0f, 0.7f}, {-4.6f, 0.0f, -1.0f}};

Vec3 titleSlotPosition(std::size_t k) {
  // Tile 0 leftmost on screen.
  return {(2.5f - static_cast<float>(k)) * kTitlePitch, boards::kRestHeight, kTitleRowZ};
}

void addCamera(Engine& engine, const Vec3& position, const Vec3& target, float fovY) {
  Entity& camera = engine.createEntity("Camera");
  camera.setPosition(position);
  camera.setRotation(glm::quatLookAt(glm::normalize(target - position), Vec3(0.0f, 1.0f, 0.0f)));
  auto& c = camera.add<Camera>();
  c.fovYDegrees = fovY;
  c.fitAspect = boards::kCameraFitAspect;  // the title row and its flights stay on narrow screens
}

// Menus have no 3D content; the camera gives them the backdrop colour.
void addMenuCamera(Engine& engine) {
  addCamera(engine, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, 40.0f);
}

Entity& clickTemplate(Engine& engine) {
  return soundTemplate(engine, "ButtonClick", "click");
}

Entity& makeLabel(Engine& engine, Entity* parent, const std::string& name, const std::string& text,
                  const UiRect& rect, float fontSize) {
  Entity& entity = engine.createEntity(name, parent);
  auto& label = entity.add<TextLabel>();
  label.text = text;
  label.rect = rect;
  label.fontSize = fontSize;
  return entity;
}

// A button named after its handler. The handler is looked up through the menu's entity id
// when the button fires, so a button never calls into a menu that is gone.
template <class Menu>
Button& makeButton(Engine& engine, Entity* parent, EntityId menu, const std::string& name,
                   const std::string& label, const UiRect& rect) {
  Entity& entity = engine.createEntity(name, parent);
  auto& button = entity.add<Button>();
  button.label = label;
  button.rect = rect;
  button.onClick = [&engine, menu, name] {
    if (Entity* e = engine.resolve(menu))
      if (auto* m = e->get<Menu>())
        if (auto handler = m->handler(name)) handler();
  };
  return button;
}

// ---- Intro ----

void buildIntro(Engine& engine) {
  addMenuCamera(engine);
  // The music entity is a root so that it can outlive the scene.
  Entity& music = engine.createEntity("Music");
  music.setTag("Background");
  auto& source = music.add<AudioSource>();
  source.clip = "music";
  source.loop = true;
  source.playOnCreate = true;
  music.add<frontend::BackgroundSound>();
  makeLabel(engine, nullptr, "Title", "Tessarin", {kCentre, {0.0f, 40.0f}, {640.0f, 96.0f}}, 72.0f);
  makeLabel(engine, nullptr, "Subtitle", "an arithmetic tile puzzle",
            {kCentre, {0.0f, -40.0f}, {640.0f, 48.0f}}, 30.0f);
}

// ---- MainMenu ----

void buildMainMenu(Engine& engine, const Settings& settings) {
  addCamera(engine, kTitleCameraPosition, kTitleCameraTarget, kTitleCameraFovY);

  Entity& menuEntity = engine.createEntity("Menu");
  auto& menu = menuEntity.add<frontend::MainMenuManager>(settings.storePage(), settings.developerPage());
  menu.ButtonClick = &clickTemplate(engine);
  const EntityId id = menuEntity.id();

  // Slots first, so a landed tile is drawn over its slot.
  Entity& title = engine.createEntity("Title");
  auto& anim = engine.createEntity("AnimManager").add<frontend::AnimManager>();
  for (std::size_t k = 0; k < kTitleFaces.size(); ++k) {
    Entity& slot =
        makePlate(engine, &title, "Slot_" + std::to_string(k), titleSlotPosition(k), "", kSlotColour);
    anim.Blank.push_back(&slot);
  }
  for (std::size_t k = 0; k < kTitleFaces.size(); ++k) {
    Entity& tile = makeTile(engine, &title, "Tile_" + std::to_string(k), std::string(kTitleFaces[k]),
                            kTitleTileStarts[k], "");
    anim.Move.push_back(&tile);
  }
  anim.MoveStartingPos.resize(anim.Move.size());
  anim.BlankStartingPos.resize(anim.Blank.size());

  using frontend::MainMenuManager;
  Button& play = makeButton<MainMenuManager>(engine, nullptr, id, "PLAY", "Play",
                                             {kCentre, {0.0f, -40.0f}, {300.0f, 76.0f}});
  Button& settingsButton = makeButton<MainMenuManager>(engine, nullptr, id, "SETTINGS", "Settings",
                                                       {kCentre, {0.0f, -135.0f}, {300.0f, 64.0f}});
  // The title animation reveals these two.
  play.entity().setActive(false);
  settingsButton.entity().setActive(false);
  anim.PlayButton = &play.entity();
  anim.SettingsButton = &settingsButton.entity();

  makeButton<MainMenuManager>(engine, nullptr, id, "RATE", "Rate",
                              {kCentre, {-240.0f, -270.0f}, {210.0f, 60.0f}});
  makeButton<MainMenuManager>(engine, nullptr, id, "SHARE", "Share",
                              {kCentre, {0.0f, -270.0f}, {210.0f, 60.0f}});
  makeButton<MainMenuManager>(engine, nullptr, id, "MORE_GAMES", "More games",
                              {kCentre, {240.0f, -270.0f}, {210.0f, 60.0f}});

  // Last in scene order, so the shown panel lies over everything else. It is a screen of its own,
  // opaque and as large as the window, so neither the buttons nor the title tiles flying
  // behind it show past its edges; its heading and Back sit where every screen has them.
  Entity& panelEntity = engine.createEntity("SettingsPanel");
  auto& panel = panelEntity.add<Panel>();
  panel.rect.fillScreen = true;
  panel.colour = kPanelColour;
  panelEntity.setActive(false);
  menu.SettingsPanel = &panelEntity;
  makeLabel(engine, &panelEntity, "Heading", "Settings", kTitleRect, 48.0f);
  const struct {
    const char* name;
    const char* label;
    float y;
    float value;
    Slider* MainMenuManager::*field;
  } sliders[] = {{"Music", "Music", 10.0f, kDefaultMusicVolume, &MainMenuManager::Music},
                 {"Sound", "Sound", -75.0f, kDefaultSoundVolume, &MainMenuManager::Sound}};
  for (const auto& s : sliders) {
    makeLabel(engine, &panelEntity, std::string(s.name) + "Label", s.label,
              {kCentre, {-200.0f, s.y}, {160.0f, 48.0f}}, 32.0f);
    Entity& sliderEntity = engine.createEntity(s.name, &panelEntity);
    auto& slider = sliderEntity.add<Slider>();
    slider.rect = {kCentre, {70.0f, s.y}, {340.0f, 40.0f}};
    slider.minValue = 0.0f;
    slider.maxValue = 1.0f;
    slider.value = s.value;
    menu.*(s.field) = &slider;
  }
  makeButton<MainMenuManager>(engine, &panelEntity, id, "BACK", kBackLabel, kBackButtonRect);
}

// ---- LevelPacks ----

void buildLevelPacks(Engine& engine, const Settings& settings) {
  addMenuCamera(engine);
  Entity& menuEntity = engine.createEntity("Menu");
  auto& menu =
      menuEntity.add<frontend::LevelPacksManager>(settings.quillmoorPage(), settings.tandravelPage());
  menu.ButtonClick = &clickTemplate(engine);
  const EntityId id = menuEntity.id();

  using frontend::LevelPacksManager;
  makeLabel(engine, nullptr, "Heading", "Choose a pack", kTitleRect, 48.0f);
  const struct {
    const char* name;
    const char* label;
    float y;
  } packs[] = {{"BEGINNER_PACK", "Beginner - 30 levels", 170.0f},
               {"EASY_PACK", "Easy - 30 levels", 75.0f},
               {"NORMAL_PACK", "Normal - 20 levels", -20.0f}};
  for (const auto& p : packs)
    makeButton<LevelPacksManager>(engine, nullptr, id, p.name, p.label,
                                  {kCentre, {0.0f, p.y}, {420.0f, 76.0f}});

  makeLabel(engine, nullptr, "MoreLabel", "More puzzles", {kCentre, {0.0f, -130.0f}, {400.0f, 44.0f}}, 30.0f);
  makeButton<LevelPacksManager>(engine, nullptr, id, "Quillmoor", "Quillmoor",
                                {kCentre, {-150.0f, -200.0f}, {260.0f, 60.0f}});
  makeButton<LevelPacksManager>(engine, nullptr, id, "Tandravel", "Tandravel",
                                {kCentre, {150.0f, -200.0f}, {260.0f, 60.0f}});
  makeButton<LevelPacksManager>(engine, nullptr, id, "BACK", kBackLabel, kBackButtonRect);
}

// ---- level-select menus ----

// Headed with the pack's name, one level button per level of the pack.
template <class Manager>
void buildPackSelect(Engine& engine, packs::Pack pack, int columns) {
  const packs::PackInfo& info = packs::packInfo(pack);
  const int buttons = info.levelCount;
  addMenuCamera(engine);
  Entity& menuEntity = engine.createEntity("Menu");
  auto& menu = menuEntity.add<Manager>();
  menu.ButtonClick = &clickTemplate(engine);
  const EntityId id = menuEntity.id();

  makeLabel(engine, nullptr, "Heading", info.name, kTitleRect, 48.0f);
  // A centred grid, row by row from the top left.
  constexpr float kColumnPitch = 112.0f;
  constexpr float kRowPitch = 96.0f;
  constexpr Vec2 kButtonSize{96.0f, 80.0f};
  const int rows = (buttons + columns - 1) / columns;
  Entity& grid = engine.createEntity("Levels");
  for (int i = 0; i < buttons; ++i) {
    const int column = i % columns;
    const int row = i / columns;
    const Vec2 offset{(static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * kColumnPitch,
                      -10.0f + (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kRowPitch};
    const std::string number = std::to_string(i + 1);
    menu.LevelsButton.push_back(
        &makeButton<Manager>(engine, &grid, id, "LEVEL_" + number, number, {kCentre, offset, kButtonSize}));
  }
  makeButton<Manager>(engine, nullptr, id, "BACK", kBackLabel, kBackButtonRect);
}

}  // namespace

void registerMenuScenes(engine::World& world, const Settings& settings) {
  world.registerScene(std::string(kIntroScene), buildIntro);
  world.registerScene("MainMenu", [settings](Engine& engine) { buildMainMenu(engine, settings); });
  world.registerScene("LevelPacks", [settings](Engine& engine) { buildLevelPacks(engine, settings); });
  world.registerScene("BeginnerPack", [](Engine& engine) {
    buildPackSelect<frontend::BeginnerPackManager>(engine, packs::Pack::Beginner, 6);
  });
  world.registerScene("EasyPack", [](Engine& engine) {
    buildPackSelect<frontend::EasyPackManager>(engine, packs::Pack::Easy, 6);
  });
  world.registerScene("NormalPack", [](Engine& engine) {
    buildPackSelect<frontend::NormalPackManager>(engine, packs::Pack::Normal, 5);
  });
}

}  // namespace tess::content

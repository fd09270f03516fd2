/*
 * Turns a running world into JSON and resolves the references scripts use into entities. The full
 * dump and the partial read share statePart and levelField, so a part read alone has the same form
 * as inside the whole. In both builders an empty optional means the part does not exist, while a
 * JSON null is a part that exists without a value. The two lookup functions return a live entity
 * by reference or throw ScriptError with the quoted reference.
 */
#include "state.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "play/level_controller.h"
#include "rules/core/tile_contract.h"
#include "rules/equation/equation_state.h"

namespace tess::script {
namespace {

using nlohmann::json;

// Walks up the parents and puts each name in front, so Tile_0 under the root Board gives
// "Board/Tile_0".
std::string pathOf(const Entity& entity) {
  std::string path = entity.name();
  for (const Entity* p = entity.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Visits a parent before its children, and children in index order. It does not test for active
// entities; callers that care must filter, as findUiEntity does.
void forEachEntity(Entity& entity, const std::function<void(Entity&)>& visit) {
  visit(entity);
  for (std::size_t i = 0; i < entity.childCount(); ++i) forEachEntity(entity.child(i), visit);
}

void forEachEntity(engine::World& world, const std::function<void(Entity&)>& visit) {
  for (const auto& root : world.roots()) forEachEntity(*root, visit);
}

json vec3Json(const Vec3& v) {
  return json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)});
}

// Button and TextLabel both write "text", so on an entity with both the later component in the
// list decides it.
json uiJson(const Entity& entity) {
  json out = json::object();
  out["active"] = entity.activeInHierarchy();
  for (const auto& component : entity.components()) {
    if (const auto* button = dynamic_cast<const Button*>(component.get())) {
      out["interactable"] = button->interactable;
      out["text"] = button->label;
    } else if (const auto* label = dynamic_cast<const TextLabel*>(component.get())) {
      out["text"] = label->text;
    } else if (const auto* slider = dynamic_cast<const Slider*>(component.get())) {
      out["value"] = floatJson(slider->value);
    }
  }
  return out;
}

// Keyed by entity name; names that several UI elements share are keyed by their paths instead,
// so no element hides another.
json uiState(engine::World& world) {
  std::map<std::string, std::vector<const Entity*>> byName;
  forEachEntity(world, [&](Entity& e) {
    if (!e.name().empty() && e.get<UiElement>()) byName[e.name()].push_back(&e);
  });
  json out = json::object();
  for (const auto& [name, entities] : byName) {
    if (entities.size() == 1) {
      out[name] = uiJson(*entities.front());
      continue;
    }
    for (const Entity* e : entities) out[pathOf(*e)] = uiJson(*e);
  }
  return out;
}

json prefsState(engine::World& world) {
  json out = json::object();
  // Ints must be stored first, because the float pass looks for their keys in out. An int Volume
  // of 3 and a float Volume of 0.5 become "Volume": 3 and "Volume:float": 0.5.
  world.prefs().forEachInt([&](const std::string& key, int value) { out[key] = value; });
  // Ints and floats are separate stores; a float whose key an int already uses gets a suffix.
  world.prefs().forEachFloat([&](const std::string& key, float value) {
    out[out.contains(key) ? key + ":float" : key] = floatJson(value);
  });
  return out;
}

json entityList(const std::vector<Entity*>& entities) {
  json out = json::array();
  // A null entry keeps its place as JSON null, so an array index here is the same index that a
  // role such as tile:3 uses in resolveEntity.
  for (const Entity* e : entities) out.push_back(e ? dumpEntity(*e) : json(nullptr));
  return out;
}

// What the current equation level's rule saw at its last call: per equation the numbers on its
// cells (null for a cell that held none), its signs, its last result and flag.
json equationState(const rules::EquationLevelState& state) {
  json equations = json::array();
  for (const rules::EquationState& eq : state.equations) {
    json values = json::array();
    for (const auto& v : eq.Value) values.push_back(v ? json(*v) : json(nullptr));
    // nlohmann::json makes an object of a braced list only when each element is a pair starting
    // with a string; otherwise the result is an array.
    equations.push_back({{"values", values},
                         {"left", eq.Left},
                         {"right", eq.Right},
                         {"result", eq.Result},
                         {"holds", eq.CompEqu}});
  }
  return {{"level", state.level},
          {"counter", state.Counter},
          {"all_placed", state.CompAllEqu},
          {"equations", equations}};
}

// One field of the level's state, or null when the state has no such field.
std::optional<json> levelField(const play::LevelController& controller, std::string_view key) {
  // Takes the role as a pointer to member, so one lambda serves all four lists. Without a current
  // set the field is an empty array, not a missing field.
  const auto list = [&](std::vector<Entity*> play::LevelObjectSet::*role) {
    const play::LevelObjectSet* set = controller.currentSet();
    return set ? entityList(set->*role) : entityList({});
  };
  if (key == "pack") return json(controller.pack().name);
  if (key == "stored") return json(controller.storedLevel());
  if (key == "text") return controller.LevelNoText ? json(controller.LevelNoText->text) : json(nullptr);
  if (key == "complete") return json(controller.LevelComplete);
  if (key == "next_button")
    return json(controller.NextButton != nullptr && controller.NextButton->activeInHierarchy());
  if (key == "tiles") return list(&play::LevelObjectSet::MovebleObject);
  if (key == "slots") return list(&play::LevelObjectSet::BlankObject);
  if (key == "trays") return list(&play::LevelObjectSet::DummyObject);
  if (key == "fixed") return list(&play::LevelObjectSet::StaticObject);
  // Without the component, or without a state for the stored level, control falls through to the
  // final return and the field is absent.
  if (key == "equations")
    if (const auto* states = controller.entity().get<rules::EquationStates>())
      if (const rules::EquationLevelState* state = states->find(controller.storedLevel()))
        return equationState(*state);
  return std::nullopt;
}

// A key that levelField answers must also stand here; otherwise dumpStateAt can read it but the
// full dump lacks it.
constexpr std::string_view kLevelFields[] = {"pack",  "stored", "text",  "complete", "next_button",
                                             "tiles", "slots",  "trays", "fixed",    "equations"};

json levelState(const play::LevelController& controller) {
  json out = json::object();
  for (std::string_view key : kLevelFields)
    if (std::optional<json> field = levelField(controller, key)) out[std::string(key)] = std::move(*field);
  return out;
}

const play::LevelController* findController(engine::World& world) {
  return world.findComponent<play::LevelController>();
}

}  // namespace

json floatJson(float value) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  // to_chars gives the shortest text that reads back as the same float, and parsing that as a
  // double avoids 0.30000001192092896 for 0.3f. It writes no terminator, which strtod needs; the
  // text is far shorter than 32 characters.
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

json dumpEntity(const Entity& entity) {
  json out = json::object();
  out["pos"] = vec3Json(entity.position());
  out["active"] = entity.activeInHierarchy();
  out["tag"] = entity.tag();
  if (const auto* box = entity.get<BoxCollider>()) out["size"] = vec3Json(box->size);
  if (const std::string* face = rules::faceOf(entity)) {
    out["face"] = *face;
    json looks = json::array();
    // Bit look - 1 stands for child number look, so bits 0 and 2 name children 1 and 3.
    const unsigned on = rules::activeLooks(entity);
    for (std::size_t look = rules::kIdleLook; look <= rules::kMovedLook; ++look)
      if (on & (1u << (look - 1))) looks.push_back(entity.child(look).name());
    // One active look is a plain string, several are an array and none is null, so a script
    // comparing with a string matches only a single look.
    out["look"] = looks.empty() ? json(nullptr) : looks.size() == 1 ? looks.front() : looks;
  }
  return out;
}

namespace {

// One part of the dump, or null when the dump has no such part.
std::optional<json> statePart(engine::World& world, std::string_view key) {
  if (key == "scene") return json(world.activeSceneName());
  if (key == "frame") return json(world.frame());
  // Engine time sums single-precision frame times; microseconds are all a script can mean.
  if (key == "time") return json(std::round(world.time() * 1e6) / 1e6);
  if (key == "prefs") return prefsState(world);
  if (key == "ui") return uiState(world);
  if (key == "sounds") {
    // Starts as an object because a default json is null; with no sounds the part is then {}.
    json sounds = json::object();
    for (const auto& [clip, count] : world.spawnedSounds()) sounds[clip] = count;
    return sounds;
  }
  if (key == "level")
    if (const play::LevelController* controller = findController(world)) return levelState(*controller);
  return std::nullopt;
}

// The order does not show in the output, since nlohmann::json sorts object keys.
constexpr std::string_view kStateParts[] = {"scene", "frame", "time", "prefs", "ui", "sounds", "level"};

}  // namespace

json dumpState(engine::World& world) {
  json out = json::object();
  for (std::string_view key : kStateParts)
    if (std::optional<json> part = statePart(world, key)) out[std::string(key)] = std::move(*part);
  return out;
}

// The caller applies the steps after `used` to the result itself. For level.tiles.3.look it gets
// the tiles array with used = 2, leaving 3 and look; for ui.PLAY it gets the whole ui object with
// used = 1.
std::optional<json> dumpStateAt(engine::World& world, const std::vector<std::string>& steps,
                                std::size_t& used) {
  used = 0;
  if (steps.empty()) return dumpState(world);
  if (steps[0] == "level" && steps.size() > 1) {
    const play::LevelController* controller = findController(world);
    if (!controller) return std::nullopt;
    used = 2;
    return levelField(*controller, steps[1]);
  }
  used = 1;
  return statePart(world, steps[0]);
}

std::string quote(std::string_view text) {
  constexpr std::size_t kMaxQuoted = 80;
  if (text.size() <= kMaxQuoted) return "'" + std::string(text) + "'";
  // text[cut] exists because the text is longer than 80 bytes. UTF-8 continuation bytes have the
  // top bits 10, so a three-byte character at bytes 79 to 81 moves the cut back to 79 and is
  // dropped whole.
  std::size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return "'" + std::string(text.substr(0, cut)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

Entity& resolveEntity(engine::World& world, const std::string& ref) {
  // std::less<> lets find take a string_view without building a string for the key.
  static const std::map<std::string, std::vector<Entity*> play::LevelObjectSet::*, std::less<>> roles = {
      {"tile", &play::LevelObjectSet::MovebleObject},
      {"slot", &play::LevelObjectSet::BlankObject},
      {"tray", &play::LevelObjectSet::DummyObject},
      {"fixed", &play::LevelObjectSet::StaticObject},
  };
  const auto colon = ref.find(':');
  // Any colon makes the reference a role; it is then not tried as a path.
  if (colon != std::string::npos) {
    const auto role = roles.find(std::string_view(ref).substr(0, colon));
    const std::string digits = ref.substr(colon + 1);
    std::size_t index = 0;
    // from_chars accepts no sign or leading space here and reports overflow in ec. The check that
    // ptr reached the end rejects "tile:3x".
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (role == roles.end() || digits.empty() || parsed.ec != std::errc() ||
        parsed.ptr != digits.data() + digits.size())
      throw ScriptError("unknown role " + quote(ref) + " (expected tile:I, slot:J, tray:J or fixed:J)");
    const play::LevelController* controller = findController(world);
    if (!controller)
      throw ScriptError("role " + quote(ref) + " needs a gameplay scene; scene '" + world.activeSceneName() +
                        "' has no level controller");
    const play::LevelObjectSet* set = controller->currentSet();
    if (!set)
      throw ScriptError("role " + quote(ref) + ": stored level " + std::to_string(controller->storedLevel()) +
                        " has no board");
    const std::vector<Entity*>& list = set->*(role->second);
    // The bounds test must come before the element is read. A null entry gives the same error as
    // an index past the end.
    if (index >= list.size() || !list[index])
      throw ScriptError("role " + quote(ref) + " is out of range: the current level has " +
                        std::to_string(list.size()) + " " + role->first + " entries");
    return *list[index];
  }
  Entity* entity = world.findByPath(ref);
  if (!entity) throw ScriptError("no entity " + quote(ref) + " in scene '" + world.activeSceneName() + "'");
  return *entity;
}

Entity& findUiEntity(engine::World& world, const std::string& name,
                     const std::function<bool(const Entity&)>& has, const char* kind) {
  Entity* found = nullptr;
  bool inactive = false;
  // The first active match wins. Inactive matches only set a flag, so a hidden element does not
  // block an active one of the same name found later.
  auto consider = [&](Entity& e) {
    if (found || !has(e)) return;
    if (e.activeInHierarchy())
      found = &e;
    else
      inactive = true;
  };
  if (name.find('/') != std::string::npos) {
    if (Entity* e = world.findByPath(name)) consider(*e);
  } else {
    // The walk cannot stop early; once found is set, consider ignores the remaining entities.
    forEachEntity(world, [&](Entity& e) {
      if (e.name() == name) consider(e);
    });
  }
  if (found) return *found;
  // "inactive" appears only if an entity passed `has` but was not active; a wrong name or a
  // missing component reads "no".
  throw ScriptError(std::string(inactive ? "inactive " : "no ") + kind + " " + quote(name) + " in scene '" +
                    world.activeSceneName() + "'");
}

}  // namespace tess::script

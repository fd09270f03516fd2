/*
 * Runs small scripts through the interpreter against a real engine world and checks what comes
 * back: the exit code, the JSON lines printed, the error text and the state the world is left in.
 * Most tests go through RunnerWorld, which sets up the fixture scenes and a known screen and packs
 * each run into an Outcome; a test keeps the RunnerWorld when it wants to look at the world
 * afterwards and calls runScript when the Outcome is enough. Scripts are named test.tess and their
 * line numbers appear in the expected messages, so adding a line to a script moves the numbers a
 * test looks for. Exit codes tell apart a clean run, failed checks that let the run go on, an
 * error that ends it, and a stop asked for by a hook.
 */
#include "script/interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs_store.h"
#include "engine/world.h"
#include "run/fixtures.h"

namespace tess::script {
namespace {

using nlohmann::json;

// What one run left behind. The code starts at -1 and is replaced once the interpreter returns.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
  // Parses the output line by line, so it relies on each dump being one line of JSON and on
  // nothing else being printed there; json::parse throws on anything else, which fails the test.
  std::vector<json> dumps() const {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
};

// A world that outlives its runs: a second run on the same object continues with the scene, prefs
// and frame count the first one left.
struct RunnerWorld {
  engine::World world;
  // When set, a run stops after this many frames: a line a test means to refuse could otherwise
  // run for ever once it is taken.
  std::uint64_t frameLimit = 0;
  // The pixel positions and pointer limits in the tests below count on this 1280 x 720 screen
  // unless their script sets another.
  RunnerWorld() {
    world.setScreenSize(1280, 720);
    run::registerFixtureScenes(world);
  }
  Outcome run(const std::string& script, Hooks hooks = {}) {
    std::ostringstream out, err;
    // The hook has to exist before the interpreter it stops, so it captures this pointer by
    // reference and the pointer is filled in after construction, before any frame runs.
    Interpreter* self = nullptr;
    if (frameLimit > 0)
      hooks.afterStep = [this, &self, then = std::move(hooks.afterStep)] {
        // The caller's own hook was moved into this one and still runs first, so a frame limit
        // adds to a test's hook and does not replace it.
        if (then) then();
        // The count is the world's, not the run's: frames from an earlier run on the same world
        // use up the limit too.
        if (world.frame() >= frameLimit) self->requestStop();
      };
    Interpreter interpreter(world, out, err, std::move(hooks));
    self = &interpreter;
    std::istringstream in(script);
    Outcome r;
    r.code = interpreter.run(in, "test.tess");
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

// The world is a temporary and is gone on return, so only the Outcome can be checked.
Outcome runScript(const std::string& script) {
  return RunnerWorld().run(script);
}

TEST(ScriptDrag, CarriesATileOntoTheSlotWhateverTheScreenShape) {
  // The tile rides a share of the screen height above the pointer; steering must absorb it.
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}, {1920, 1080}, {800, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    RunnerWorld r;
    // The screen line goes first because a screen command is refused once a frame has run, and
    // load runs one.
    const Outcome run = r.run("screen " + std::to_string(w) + " " + std::to_string(h) +
                              "\nload FixtureBoard\ndrag Board/Tile_1 Board/Slot_0\n");
    ASSERT_EQ(run.code, kExitOk) << run.err;
    const Entity* tile = r.world.findByPath("Board/Tile_1");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(positionsEqual(tile->position(), r.world.findByPath("Board/Slot_0")->position()));
    // No frames command follows the drag, so the drag itself must keep stepping until the tile has
    // landed.
    EXPECT_TRUE(tile->get<FallingBody>()->atRest);
  }
}

TEST(ScriptDrag, SteersTheTileOverItsTargetBeforeLettingGo) {
  // Nothing to snap to at the spot: where the tile lands is where the carry put it.
  for (const char* from : {"Board/Tile_0", "Board/Tile_1"}) {
    SCOPED_TRACE(from);
    RunnerWorld r;
    const Outcome run = r.run(std::string("load FixtureBoard\ndrag ") + from + " Board/Spot\n");
    ASSERT_EQ(run.code, kExitOk) << run.err;
    const Vec3 p = r.world.findByPath(from)->position();
    // Steering may miss by a thousandth in x and z, but the height has no such slack: the tile
    // must lie on the board, not still be falling.
    EXPECT_NEAR(p.x, 2.5f, 1e-3f);
    EXPECT_NEAR(p.z, -0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
  }
}

// Tray cell 2 lies at x = 2, so the tile must end there with its idle look, and a single pick
// sound shows it was lifted once.
TEST(ScriptDrag, OntoATrayCellByRoleInTheGameplayScene) {
  RunnerWorld r;
  const Outcome run = r.run(
      "set-int BeginnerLevelNo 2\nload Beginner\n"
      "drag tile:0 tray:2\n"
      "expect level.tiles.0.pos [2, 0, -3]\n"
      "expect level.tiles.0.look \"IdleLook\"\n"
      "expect sounds.pick 1\n");
  EXPECT_EQ(run.code, kExitOk) << run.err;
}

TEST(ScriptDump, ReportsSceneFramePrefsUiAndSounds) {
  const Outcome run = runScript(
      "set-int Unlock 1\nset-float Music 0.3\n"
      "load FixtureBoard\nclick PLAY\nslide Volume 0.75\nframes 3\ndump\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto dumps = run.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const json& d = dumps[0];
  EXPECT_EQ(d["scene"], "FixtureBoard");
  EXPECT_EQ(d["frame"], 8);  // load 1, click 2, slide 2, frames 3
  EXPECT_NEAR(d["time"].get<double>(), 8.0 / 60.0, 1e-6);
  // The whole object is compared, so a stray key fails too. Clicks comes from the PLAY button. The
  // 0.3 must be printed as the short decimal: the nearest float widened to a double is about
  // 0.300000012, which would not equal the literal.
  EXPECT_EQ(d["prefs"], (json{{"Unlock", 1}, {"Music", 0.3}, {"Clicks", 1}}));
  EXPECT_EQ(d["sounds"], (json{{"click", 1}}));
  EXPECT_EQ(d["ui"]["PLAY"], (json{{"active", true}, {"interactable", true}, {"text", "PLAY"}}));
  EXPECT_EQ(d["ui"]["HIDDEN"]["active"], false);
  EXPECT_EQ(d["ui"]["LOCKED"]["interactable"], false);
  EXPECT_EQ(d["ui"]["Title"]["text"], "Fixture board");
  EXPECT_NEAR(d["ui"]["Volume"]["value"].get<double>(), 0.75, 1e-3);
  EXPECT_FALSE(d.contains("level"));  // no level controller in this scene
}

TEST(ScriptDump, DescribesTheCurrentLevelInAGameplayScene) {
  const Outcome run = runScript("set-int BeginnerLevelNo 2\nload Beginner\ndump\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  // Copied, not bound to a reference: dumps() returns a temporary vector that dies at the end of
  // this statement.
  const json level = run.dumps().at(0).at("level");
  EXPECT_EQ(level["text"], "2 / 30");
  EXPECT_EQ(level["complete"], false);
  EXPECT_EQ(level["next_button"], false);
  // Asserted, since indexing a const json array past its end is undefined and tile 1 is read
  // below.
  ASSERT_EQ(level["tiles"].size(), 2u);
  EXPECT_EQ(level["slots"].size(), 2u);
  EXPECT_EQ(level["trays"].size(), 3u);
  EXPECT_EQ(level["fixed"].size(), 1u);
  EXPECT_EQ(level["tiles"][1], (json{{"pos", {0.0, 0.0, -3.0}},
                                     {"active", true},
                                     {"tag", "MovebleObject"},
                                     {"look", "IdleLook"},
                                     {"face", "2"},
                                     {"size", {1.0, 1.0, 1.0}}}));
}

// Arrays must be present and empty, not missing or null, and the level text still counts the
// level.
TEST(ScriptDump, ALevelWithoutABoardHasEmptyArrays) {
  const Outcome run = runScript("set-int BeginnerLevelNo 7\nload Beginner\ndump\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json level = run.dumps().at(0).at("level");
  EXPECT_EQ(level["tiles"], json::array());
  EXPECT_EQ(level["text"], "7 / 30");
}

// A click on the locked button is no error, it just has no effect: two clicks on PLAY and one on
// LOCKED leave Clicks at 2, two click sounds and no LockedClicks key. An inactive button is
// different and ends the run, as the runtime errors below show.
TEST(ScriptUi, ClickFiresOnlyAnInteractableButtonAndSlideMovesTheSlider) {
  RunnerWorld r;
  const Outcome run = r.run("load FixtureBoard\nclick PLAY\nclick PLAY\nclick LOCKED\nslide Volume 1\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(r.world.prefs().getInt("Clicks"), 2);
  EXPECT_FALSE(r.world.prefs().hasInt("LockedClicks"));
  EXPECT_EQ(r.world.spawnedSounds().at("click"), 2);
  EXPECT_NEAR(r.world.findByPath("Volume")->get<Slider>()->value, 1.0f, 1e-3f);
}

// The caption is checked first to show that the menu scene was up, so the scene name at the end
// proves a change.
TEST(ScriptUi, ClickOnABackButtonLoadsTheScene) {
  const Outcome run = runScript(
      "load FixtureMenu\nexpect ui.Caption.text \"Fixture menu\"\nclick BACK\nframes 1\n"
      "expect scene \"FixtureBoard\"\n");
  EXPECT_EQ(run.code, kExitOk) << run.err;
}

TEST(ScriptTime, FramesAndWaitAdvanceEngineTime) {
  RunnerWorld r;
  const Outcome run = r.run("frames 3\nframes 2 0.5\nwait 1\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  // 3 frames, then 2 of half a second, then 60 for the one-second wait at the default step of 1/60
  // s: 65 frames, and 0.05 + 1 + 1 seconds.
  EXPECT_EQ(r.world.frame(), 65u);
  EXPECT_NEAR(r.world.time(), 3.0 / 60.0 + 1.0 + 1.0, 1e-4);
}

TEST(ScriptPointer, RawPointerCommandsTakeEffectInTheNextFrame) {
  RunnerWorld r;
  const Outcome run = r.run("load FixtureBoard\npointer-down 640 360\npointer-move 700 300\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  // The only frame so far belongs to load, before the pointer commands. One step then takes both
  // together: the press is held and the position is that of the later move.
  EXPECT_FALSE(r.world.pointer().held);
  r.world.step(1.0f / 60.0f);
  EXPECT_TRUE(r.world.pointer().held);
  EXPECT_EQ(r.world.pointer().position, Vec2(700.0f, 300.0f));
}

// Up to one screen beyond each edge of the screen the script set; farther is an error at its line.
TEST(ScriptPointer, TakesAPointerUpToAScreenBeyondEachEdge) {
  struct Case {
    const char* screen;
    Vec2 at;
    bool taken;
  };
  // On a 1280 x 720 screen x may run from -1280 to 2560 and y from -720 to 1440, ends included, so
  // 2560.5 and -720.5 are just outside. The 640 x 480 rows show that the limit follows the
  // script's screen: 1281 is refused there, though the wider screen would take it.
  const Case cases[] = {
      {"1280 720", {-1280.0f, -720.0f}, true}, {"1280 720", {2560.0f, 1440.0f}, true},
      {"1280 720", {2560.5f, 0.0f}, false},    {"1280 720", {0.0f, -720.5f}, false},
      {"640 480", {1280.0f, 960.0f}, true},    {"640 480", {1281.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    std::ostringstream script;
    script << "screen " << c.screen << "\nload FixtureBoard\npointer-down " << c.at.x << " " << c.at.y
           << "\nframes 1\n";
    SCOPED_TRACE(script.str());
    RunnerWorld r;
    const Outcome run = r.run(script.str());
    if (c.taken) {
      EXPECT_EQ(run.code, kExitOk) << run.err;
      EXPECT_EQ(r.world.pointer().position, c.at);
    } else {
      EXPECT_EQ(run.code, kExitError);
      EXPECT_NE(run.err.find("test.tess:3: error: pointer"), std::string::npos) << run.err;
    }
  }
}

TEST(ScriptExpect, MismatchReportsLinePathExpectedAndActualAndKeepsGoing) {
  const Outcome run = runScript(
      "load FixtureBoard\n"
      "expect scene \"Elsewhere\"\n"
      "expect ui.PLAY.active true\n"
      "expect ui.NOPE.active true\n"
      "dump\n");
  // A failed check is reported and the run goes on, ending with kExitFailed; kExitError is kept
  // for lines that stop the run.
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_NE(run.err.find("test.tess:2: expect scene: expected \"Elsewhere\", actual \"FixtureBoard\""),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("test.tess:4: expect ui.NOPE.active: expected true, actual (missing)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("test.tess:3"), std::string::npos);
  EXPECT_EQ(run.dumps().size(), 1u);  // the run went on after the failures
}

// expect builds only the part of the state its path names; every path of a dump, leaves and
// inner values alike, reads back as the dump shows it, and paths the dump lacks are missing.
TEST(ScriptExpect, EveryPathOfADumpReadsAsTheDumpShowsIt) {
  // Both scripts run on this one world. The second holds only expect lines, which must not advance
  // it, as the dumped frame and time are among the values checked.
  RunnerWorld r;
  const Outcome first = r.run("set-int BeginnerLevelNo 2\nload Beginner\ndrag tile:0 slot:0\ndump\n");
  ASSERT_EQ(first.code, kExitOk) << first.err;
  const json dump = first.dumps().at(0);
  std::ostringstream script;
  // Writes one expect line for a value and then for each of its children, for example level.tiles,
  // level.tiles.0, level.tiles.0.pos and level.tiles.0.pos.0. The lambda is handed itself as an
  // argument because it cannot name itself. The root has no path, so it gets no line.
  const auto walk = [&](const auto& self, const json& value, const std::string& path) -> void {
    if (!path.empty()) script << "expect " << path << " " << value.dump() << "\n";
    const std::string prefix = path.empty() ? "" : path + ".";
    if (value.is_object())
      for (const auto& [key, child] : value.items()) self(self, child, prefix + key);
    if (value.is_array())
      for (std::size_t i = 0; i < value.size(); ++i) self(self, value[i], prefix + std::to_string(i));
  };
  walk(walk, dump, "");
  const Outcome same = r.run(script.str());
  EXPECT_EQ(same.code, kExitOk) << same.err;

  // Three ways to be absent: an unknown key inside a known object, an unknown key at the top, and
  // an index past the end of an array.
  const Outcome missing = r.run("expect level.nothing 1\nexpect nothing 1\nexpect level.tiles.9 1\n");
  EXPECT_EQ(missing.code, kExitFailed);
  EXPECT_NE(missing.err.find("3 checks failed"), std::string::npos) << missing.err;
  for (const char* path : {"level.nothing:", "expect nothing:", "level.tiles.9:"})
    EXPECT_NE(missing.err.find(std::string(path) + " expected 1, actual (missing)"), std::string::npos)
        << missing.err;
}

TEST(ScriptExpect, NumbersCompareWithinTolerance) {
  struct Case {
    const char* line;
    int code;
  };
  // The tile stands at x = -2. Plain expect forgives the 0.00005 of the first row but not the
  // 0.001 of the second; expect-near uses its own tolerance, so with 0.05 an offset of 0.04 passes
  // and 0.06 fails. Arrays must also have the same length, whatever the tolerance.
  const Case cases[] = {
      {"expect entity.Board/Tile_0.pos [-2.00005, 0, -3]", kExitOk},
      {"expect entity.Board/Tile_0.pos [-2.001, 0, -3]", kExitFailed},
      {"expect entity.Board/Tile_0.pos.0 -2", kExitOk},
      {"expect entity.Board/Tile_0.pos [-2, 0]", kExitFailed},
      {"expect-near entity.Board/Tile_0.pos [-2.04, 0, -3] 0.05", kExitOk},
      {"expect-near entity.Board/Tile_0.pos [-2.06, 0, -3] 0.05", kExitFailed},
      {"expect frame 1", kExitOk},
      {"expect entity.Board/Tile_0.look \"IdleLook\"", kExitOk},
      {"expect entity.Board/Tile_0.active 1", kExitFailed},  // a flag is not a number
      {"expect ui.Title.text \"#1\"", kExitFailed},          // '#' inside a string is no comment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome run = runScript(std::string("load FixtureBoard\n") + c.line + "\n");
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.code == kExitFailed) {
      EXPECT_NE(run.err.find("test.tess:2: expect "), std::string::npos) << run.err;
    }
  }
}

// The script is parsed whole before its first command runs, so a bad line far down must leave no
// trace of the good lines above it.
TEST(ScriptErrors, ParseErrorsStopBeforeAnythingRuns) {
  struct Case {
    std::string line;
    const char* message;
  };
  // Far beyond the limit of 64 levels, deep enough to exhaust the stack of a parser that recursed
  // without one.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // 10 << 20 is 10485760 bytes, the length the shortened message must still report.
  const std::string huge(10 << 20, 'x');
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"frames x", "frame count must be an integer"},
      {"frames 1 2 3", "usage: frames N [DT]"},
      {"load Nowhere", "unknown scene 'Nowhere'"},
      {"set-int K 1.5", "value must be an integer"},
      {"set-float K\xff 1", "KEY must be valid UTF-8"},
      {"screen 0 720", "screen size must be positive"},
      {"expect scene FixtureBoard", "is not a JSON value"},
      {"expect scene", "usage: expect PATH VALUE"},
      {"expect-near a..b 1 2", "empty step"},
      {"prefs disk", "usage: prefs memory | prefs file PATH"},
      // Once an uncaught exception, a stack overflow when printed, an overflowing drag.
      {"expect scene 1e999", "'1e999' holds a number out of range"},
      {"expect-near time [1, -1e999] 0.1", "out of range"},
      {"expect scene " + deep, "VALUE nests deeper than 64 levels"},
      {"screen 1280 200000000", "at most 16384 each way"},
      // Numbers the world cannot run: a wait that never ends, a step that is infinite or rounds
      // to 0 in single precision, a pointer or a stored float that arrives as an infinity.
      {"wait 1e300", "wait needs SECONDS from 0 to 3600"},
      {"wait 2147483648", "wait needs SECONDS from 0 to 3600"},
      {"wait 3.4e38", "wait needs SECONDS from 0 to 3600"},
      {"wait 3600.001", "wait needs SECONDS from 0 to 3600"},
      {"frames 216001", "frames needs N from 0 to 216000"},
      {"frames 1 1e39", "DT must be a number within the range of a float, not '1e39'"},
      {"frames 1 1e-300", "frames needs DT above 0 and at most 1 s"},
      {"frames 1 1.001", "frames needs DT above 0 and at most 1 s"},
      {"pointer-move 1e39 -1e39", "X must be a number within the range of a float"},
      {"pointer-down 0 -3.5e38", "Y must be a number within the range of a float"},
      {"set-float Music 1e39", "value must be a number within the range of a float"},
      {"slide Volume -1e39", "value must be a number within the range of a float"},
      // A wrong line of megabytes is quoted cut short.
      {huge, "unknown command 'xxxxxxxx"},
      {"expect scene " + huge, "...' (10485760 bytes) is not a JSON value"},
      {"frames 1 1" + std::string(10 << 20, '0'), "DT must be a number, not '1000"},
  };
  for (const Case& c : cases) {
    // Some lines are megabytes long, so the trace shows only their start.
    SCOPED_TRACE(c.line.substr(0, 40));
    RunnerWorld r;
    // If a line such as the endless wait were accepted, the run would stop after the one frame of
    // load and fail the checks below, not hang.
    r.frameLimit = 1;
    const Outcome run = r.run("# header\n\nload FixtureBoard\ndump\n" + c.line + "\ndump\n");
    EXPECT_EQ(run.code, kExitError);
    EXPECT_NE(run.err.find("test.tess:5: error: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 400u) << "the message quotes too much";
    EXPECT_EQ(run.out, "");  // not even the lines before it ran
    EXPECT_EQ(r.world.frame(), 0u);
  }
}

TEST(ScriptCheck, ParsesLikeARunAndRunsNothing) {
  RunnerWorld r;
  std::ostringstream out, err;
  Interpreter interpreter(r.world, out, err);
  // With the numeric bounds themselves, which a run would take.
  std::istringstream good(
      "set-int A 1\nload FixtureBoard\ndump\nwait 3600\nframes 216000 1\nframes 1 1e-45\n"
      "set-float Music -3.4e38\nslide Volume 3.4e38\n");
  // Each value sits at or just inside its limit: 216000 frames are 3600 s at 60 a second, 1e-45
  // rounds to the smallest float above 0 and not to 0, and 3.4e38 is just below the largest float.
  EXPECT_EQ(interpreter.check(good, "c.tess"), kExitOk);
  EXPECT_EQ(r.world.frame(), 0u);
  EXPECT_FALSE(r.world.prefs().hasInt("A"));
  std::istringstream bad("frames 1\nexpect scene 1e999\n");
  EXPECT_EQ(interpreter.check(bad, "c.tess"), kExitError);
  EXPECT_NE(err.str().find("c.tess:2: error: "), std::string::npos) << err.str();
  // The accepted script holds a dump, so empty output shows that it was not run.
  EXPECT_EQ(out.str(), "");
}

// These lines parse well and fail only against the scene that is loaded, so unlike parse errors
// they let the lines before them take effect.
TEST(ScriptErrors, RuntimeErrorsStopAtTheirLine) {
  struct Case {
    std::string line;
    const char* message;
  };
  const Case cases[] = {
      {"drag Board/Nothing Board/Slot_0", "no entity 'Board/Nothing' in scene 'FixtureBoard'"},
      {"drag Board/Tile_0 tile:0", "needs a gameplay scene"},
      {"drag Board/Tile_0 shelf:1", "unknown role 'shelf:1'"},
      {"click HIDDEN", "inactive UI element 'HIDDEN'"},
      {"click NOBODY", "no UI element 'NOBODY'"},
      {"slide PLAY 0.5", "no slider 'PLAY'"},
      {"expect entity.Board/Nothing.pos 0", "no entity 'Board/Nothing'"},
      {"screen 640 480", "screen must come before the first frame"},
      {"pointer-move 2561 0", "pointer (2561, 0) is more than a screen off the 1280 x 720 screen"},
      {"drag Board/" + std::string(10 << 20, 'x') + " Board/Slot_0", "...' (10485766 bytes) in scene"},
  };
  // The dumps on either side of the bad line mark where the run ended: the first must be printed,
  // the second must not. The last case names 10485766 bytes, the 10485760 of its long name plus
  // the six of "Board/".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const Outcome run = runScript("load FixtureBoard\ndump\n" + c.line + "\ndump\n");
    EXPECT_EQ(run.code, kExitError);
    EXPECT_NE(run.err.find("test.tess:3: error: "), std::string::npos) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 400u) << "the message quotes too much";
    EXPECT_EQ(run.dumps().size(), 1u);  // the dump before it, not the one after
  }
}

// Level 2 has tiles 0 and 1, so index 2 is the first one past the end.
TEST(ScriptErrors, RoleOutOfRangeInTheCurrentLevel) {
  const Outcome run = runScript("set-int BeginnerLevelNo 2\nload Beginner\ndrag tile:2 slot:0\n");
  EXPECT_EQ(run.code, kExitError);
  EXPECT_NE(run.err.find("test.tess:3: error: role 'tile:2' is out of range: the current level has 2"),
            std::string::npos)
      << run.err;
}

TEST(ScriptHooks, AfterStepRunsOncePerFrameAndCanStopTheRun) {
  engine::World world;
  run::registerFixtureScenes(world);
  std::ostringstream out, err;
  int steps = 0;
  // Same order as in RunnerWorld::run: the hook refers to this pointer, which must be set before
  // run is called.
  Interpreter* self = nullptr;
  Interpreter interpreter(world, out, err,
                          {[&] {
                             if (++steps == 5) self->requestStop();
                           },
                           {}});
  self = &interpreter;
  std::istringstream in("load FixtureBoard\nframes 2\nframes 10\ndump\n");
  // Load takes frame 1 and the first frames command 2 and 3, so the stop at step 5 falls two
  // frames into the ten. The rest of that command and the dump after it are dropped.
  EXPECT_EQ(interpreter.run(in, "hooked"), kExitStopped);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(world.frame(), 5u);
  EXPECT_EQ(out.str(), "");
}

TEST(ScriptHooks, ScreenHookReplacesTheWorldsScreenSize) {
  RunnerWorld r;
  std::pair<int, int> asked{0, 0};
  // The step hook is left empty, which must be accepted; only the screen hook is given.
  const Outcome run = r.run("screen 1000 500\n", {{}, [&](int w, int h) { asked = {w, h}; }});
  EXPECT_EQ(run.code, kExitOk);
  EXPECT_EQ(asked, (std::pair<int, int>{1000, 500}));
  // Still the width RunnerWorld set: with a hook in place the command hands the size over and
  // leaves the world alone.
  EXPECT_EQ(r.world.screenWidth(), 1280);
}

TEST(ScriptPrefs, FileStoreKeepsWhatTheScriptSet) {
  // The process id keeps test processes running at the same time out of each other's directory;
  // clearing it first removes leftovers from an earlier process with the same id.
  const auto dir = std::filesystem::temp_directory_path() / ("tess-runner-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // The spaces are deliberate: the prefs command must take the rest of its line as the path.
  const auto path = dir / "prefs with space.json";
  // The last value is set after the last frame: it is saved when the run ends. Opening the same
  // file again reads what the first store saved, and the new store is the one that writes it.
  const std::string open = "prefs file " + path.string() + "\n";
  const Outcome run = runScript(open + "set-int UnlockEasyLevel3 1\nframes 1\nset-int EasyLevelNo 3\n" +
                                open + "expect prefs.EasyLevelNo 3\nset-int UnlockEasyLevel4 1\n");
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  // A separate store, opened after the run's world is gone, so these values can only have come
  // from the disk. The three keys cover a value set before a frame, one set after it and one set
  // through the second store.
  engine::FilePrefs reread(path);
  EXPECT_EQ(reread.getInt("UnlockEasyLevel3"), 1);
  EXPECT_EQ(reread.getInt("EasyLevelNo"), 3);
  EXPECT_EQ(reread.getInt("UnlockEasyLevel4"), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tess::script

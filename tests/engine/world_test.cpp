// The frame order, scenes, spawning, destruction, routines and delayed calls of engine::World.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/prefs_store.h"
#include "engine/recording.h"
#include "probe.h"

namespace tess::engine {
namespace {

using testing::addTopDownCamera;
using ::testing::ElementsAre;
using testing::kFrame;
using testing::Log;
using testing::Probe;

// Logs its own destruction, so the end-of-frame phase shows up in the log.
class Tombstone : public ComponentOf<Tombstone> {
 public:
  explicit Tombstone(Log* log) : log_(log) {}
  // Runs when the world really frees the component, not when destroy is requested, so the position
  // of "gone" in the log marks the destruction phase.
  ~Tombstone() override {
    if (log_) log_->add("gone");
  }

 private:
  Log* log_;
};

// Replaces only the flush, to show when the world calls it. The log must outlive the world, which
// still uses this store while it is being destroyed.
class LoggingPrefs final : public PrefsStore {
 public:
  explicit LoggingPrefs(Log* log) : log_(log) {}
  void flush() override { log_->add("flush"); }

 private:
  Log* log_;
};

// Both parameters are taken by value so that the coroutine frame owns them. The callers pass
// temporaries, and references to those would dangle once the routine has suspended. A wait of 0
// still suspends, so then() runs in a routine phase and not inside startRoutine.
Routine waitThen(float seconds, std::function<void()> then) {
  co_await WaitSeconds{seconds};
  then();
}

TEST(WorldFrame, PhasesRunInTheDocumentedOrder) {
  Log log;  // outlives the world, whose store flushes once more as it goes
  World world;
  world.setPrefs(std::make_unique<LoggingPrefs>(&log));
  world.registerScene("Probe", [&](Engine& e) {
    addTopDownCamera(e);
    Entity& body = e.createEntity("Body");
    body.add<BoxCollider>();
    body.add<FallingBody>();
    Probe& probe = body.add<Probe>(&log);
    // Started during creation with no delay, the routine still logs after "Body update", which
    // places the routine phase between update and late update.
    probe.created = [&](Probe& p) {
      p.engine().startRoutine(p, waitThen(0.0f, [&] { log.add("Body routine"); }));
    };
    probe.late = [&](Probe& p) {
      // The first step runs as frame 1. Creating and destroying the entity in its late phase
      // leaves the end of that frame as the one place where "gone" can appear, just before the
      // flush.
      if (p.engine().frame() != 1) return;
      Entity& doomed = p.engine().createEntity("Doomed");
      doomed.add<Tombstone>(&log);
      p.engine().destroy(&doomed);
    };
    Entity& floor = e.createEntity("Floor");
    floor.setPosition({0.0f, -0.5f, 0.0f});
    floor.add<BoxCollider>();
  });
  world.loadScene("Probe");
  // The middle of the default 1280 by 720 screen. The camera looks straight down at the origin, so
  // the press hits Body.
  world.pointerDown({640.0f, 360.0f});
  world.step(kFrame);

  // One step covers the load and all phases: creation, contacts, pointer, update, routines, late
  // update, destruction, flush. Floor has no probe, so the contact is logged from Body's side
  // only.
  EXPECT_THAT(log.lines, ElementsAre("Body create", "Body begin Floor", "Body press", "Body update",
                                     "Body routine", "Body late", "gone", "flush"));
}

TEST(WorldFrame, TimeAndFrameCountFollowTheSteps) {
  World world;
  EXPECT_EQ(world.frame(), 0u);
  for (int i = 0; i < 120; ++i) world.step(kFrame);
  EXPECT_EQ(world.frame(), 120u);
  EXPECT_FLOAT_EQ(world.deltaTime(), kFrame);
  // 120 steps of 1/60 second make 2 seconds. 1/60 has no exact float value and the error adds up,
  // hence the tolerance.
  EXPECT_NEAR(world.time(), 2.0, 1e-5);
}

// ---- scenes -----------------------------------------------------------------------------------

class Scenes : public ::testing::Test {
 protected:
  // Registering stores the builders without running them; a scene is built when it is loaded. The
  // probe in A reads loadFromA at each update, so a test can request a load from inside a frame by
  // setting it between steps.
  void SetUp() override {
    world.registerScene("A", [&](Engine& e) {
      Probe& p = e.createEntity("InA").add<Probe>(&log);
      p.updated = [&](Probe& self) {
        if (loadFromA) self.engine().loadScene(*loadFromA);
      };
    });
    world.registerScene("B", [&](Engine& e) {
      e.createEntity("InB").add<Probe>(&log);
      e.createEntity("AlsoInB").add<Probe>(&log);
    });
  }
  World world;
  Log log;
  std::optional<std::string> loadFromA;
};

TEST_F(Scenes, LoadRequestedInAFrameTakesEffectAtTheNext) {
  world.loadScene("A");
  world.step(kFrame);
  log.clear();
  // From now on InA asks for B in its update, in the middle of the next frame.
  loadFromA = "B";
  world.step(kFrame);
  // The rest of the requesting frame still belongs to A.
  EXPECT_EQ(world.activeSceneName(), "A");
  // The request is only noted. Swapping at once would destroy the component whose update is still
  // running.
  EXPECT_EQ(world.pendingScene(), "B");
  EXPECT_THAT(log.lines, ElementsAre("InA update", "InA late"));
  log.clear();
  // The swap comes before the phases of this step, so B is created and gets its first update and
  // late update in the same frame, and A gets no further call.
  world.step(kFrame);
  EXPECT_EQ(world.activeSceneName(), "B");
  EXPECT_EQ(world.findByPath("InA"), nullptr);
  EXPECT_THAT(log.lines, ElementsAre("InB create", "AlsoInB create", "InB update", "AlsoInB update",
                                     "InB late", "AlsoInB late"));
}

TEST_F(Scenes, UnknownSceneIsIgnored) {
  world.loadScene("A");
  world.step(kFrame);
  ::testing::internal::CaptureStderr();
  world.loadScene("Nowhere");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nowhere"), std::string::npos);
  EXPECT_FALSE(world.hasScene("Nowhere"));
  // The name is checked when the load is requested, so a wrong one leaves nothing pending and the
  // current scene simply goes on.
  EXPECT_TRUE(world.pendingScene().empty());
  world.step(kFrame);
  EXPECT_EQ(world.activeSceneName(), "A");
  EXPECT_NE(world.findByPath("InA"), nullptr);
}

TEST_F(Scenes, CreationCallsSeeTheWholeSceneAndRunForInactiveEntities) {
  std::vector<bool> sawLast;
  world.registerScene("C", [&](Engine& e) {
    Entity& first = e.createEntity("First");
    first.setActive(false);
    // "Last" is made after this probe is added, so the hook can find it only if creation calls
    // wait until the builder has returned.
    first.add<Probe>(&log).created = [&](Probe& p) {
      sawLast.push_back(p.engine().findByPath("Last") != nullptr);
    };
    e.createEntity("Last");
  });
  world.loadScene("C");
  world.step(kFrame);
  EXPECT_THAT(log.lines, ElementsAre("First create"));  // inactive: created, never updated
  EXPECT_THAT(sawLast, ElementsAre(true));
}

TEST_F(Scenes, KeptEntitiesKeepStateAndComeFirst) {
  world.registerScene("Home", [&](Engine& e) {
    e.createEntity("Local").add<Probe>(&log);
    Entity& music = e.createEntity("Music");
    music.setTag("Background");
    // Marks the entity as kept from inside its own creation call, so the flag is already in force
    // when the first update phase orders the entities.
    music.add<Probe>(&log).created = [](Probe& p) { p.engine().keepAcrossLoads(p.entity()); };
  });
  world.loadScene("Home");
  world.step(kFrame);
  Entity* music = world.findByPath("Music");
  ASSERT_NE(music, nullptr);
  // A value no constructor sets, so finding it after the load proves that the component itself
  // survived and was not rebuilt.
  music->get<Probe>()->counter = 7;
  const EntityId id = music->id();

  world.loadScene("B");
  world.step(kFrame);
  // Both the id and the address must be unchanged, so that pointers and ids held elsewhere stay
  // good across loads.
  ASSERT_EQ(world.resolve(id), music);
  EXPECT_EQ(music->get<Probe>()->counter, 7);
  EXPECT_EQ(world.findByPath("Local"), nullptr);
  EXPECT_EQ(log.with("Music create").size(), 1u);  // not created again
  // Music was created after Local, yet it leads the roots: kept entities go before those of the
  // scene.
  EXPECT_EQ(world.roots().front().get(), music);
  // Kept from its creation call on, so first in the very first frame already.
  EXPECT_THAT(log.with(" update"),
              ElementsAre("Music update", "Local update", "Music update", "InB update", "AlsoInB update"));
}

// ---- destruction --------------------------------------------------------------------------------

TEST(WorldDestroy, ImmediateDestroyIsDeferredToTheEndOfTheFrame) {
  World world;
  Log log;
  Entity& victim = world.createEntity("Victim");
  // The child is given no destroy request of its own; it has to go together with its parent.
  world.createEntity("Child", &victim).add<Probe>(&log);
  victim.add<Probe>(&log);
  Entity& killer = world.createEntity("Killer");
  killer.add<Probe>(&log).updated = [&](Probe& p) {
    p.engine().destroy(&victim);
    p.engine().destroy(&victim);  // twice is harmless
    p.engine().destroy(nullptr);
    EXPECT_EQ(p.engine().resolve(victim.id()), &victim);  // still there until the frame ends
  };
  // The ids are taken now because the references dangle once the step has freed the entities.
  // Resolving an id stays valid and gives null.
  const EntityId victimId = victim.id();
  const EntityId childId = victim.child(0).id();
  // Victim comes first in scene order, so its update runs before the destroy request.
  world.step(kFrame);
  EXPECT_EQ(world.resolve(victimId), nullptr);
  EXPECT_EQ(world.resolve(childId), nullptr);
  // Victim and Child have no late line: from the request on they get no calls, although they can
  // still be resolved until the frame ends. Nothing logs a creation either, since these entities
  // were made directly on the world and not by a scene.
  EXPECT_THAT(log.lines, ElementsAre("Victim update", "Child update", "Killer update", "Killer late"));
}

TEST(WorldDestroy, DelayedDestroyHappensAtTheEndOfTheFirstFramePastTheDelay) {
  struct Case {
    float delay;
    std::uint64_t lastFrameAlive;
  };
  // Requested in frame 1 (time 1/60): due at 1/60 + delay.
  for (const Case c : {Case{1.0f, 60}, Case{0.5f, 30}, Case{2.0f, 120}, Case{0.01f, 1}}) {
    World world;
    Entity& e = world.createEntity("Sound");
    bool requested = false;
    e.add<Probe>().updated = [&](Probe& p) {
      // Requested once only, so that the due time is counted from frame 1 and not moved by later
      // updates.
      if (!requested) p.engine().destroy(&p.entity(), c.delay);
      requested = true;
    };
    const EntityId id = e.id();
    std::uint64_t lastAlive = 0;
    for (int i = 0; i < 200 && world.resolve(id); ++i) {
      // Notes the last frame count at which the entity still resolved. With a delay of 0.5 it is
      // due at 1/60 + 30/60 = 31/60, so the end of frame 31 removes it and 30 is the last value
      // noted. With 0.01 it is due before the end of frame 2, which leaves 1.
      lastAlive = world.frame();
      world.step(kFrame);
    }
    EXPECT_EQ(lastAlive, c.lastFrameAlive) << "delay " << c.delay;
  }
}

TEST(WorldDestroy, DestroyedPressTargetIsDropped) {
  World world;
  Log log;
  addTopDownCamera(world);
  Entity& tile = world.createEntity("Tile");
  tile.add<BoxCollider>();
  tile.add<Probe>(&log).pressed = [](Probe& p) { p.engine().destroy(&p.entity()); };
  world.pointerDown({640.0f, 360.0f});
  world.step(kFrame);
  world.step(kFrame);
  world.pointerUp();
  world.step(kFrame);
  // The pointer stays down for another frame and is then released, but the tile is gone, so
  // neither a drag nor a release may reach it. It gets no update after the press in the first
  // frame either.
  EXPECT_THAT(log.with("Tile"), ElementsAre("Tile press"));
}

// ---- spawning -----------------------------------------------------------------------------------

TEST(WorldSpawn, CopiesTheTemplateAndCreatesItAtOnce) {
  World world;
  RecordingAudio audio;
  world.setAudioSink(&audio);
  Log log;
  Entity* copy = nullptr;
  world.registerScene("S", [&](Engine& e) {
    // A template is a pattern for spawn and takes no part in the scene: its probe logs nothing and
    // its sound does not start.
    Entity& templ = e.createTemplate("Clap");
    AudioSource& src = templ.add<AudioSource>();
    src.clip = "clap";
    src.playOnCreate = true;
    templ.add<Probe>(&log);
    e.createEntity("Face", &templ).setLocalPosition({0.0f, 1.0f, 0.0f});
    Entity& spawner = e.createEntity("Spawner");
    spawner.add<Probe>(&log).updated = [&templ, &copy](Probe& p) {
      // Spawns in the first update only; the later frames find copy already set.
      if (copy) return;
      copy = &p.engine().spawn(templ, {3.0f, 0.0f, 2.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
      p.engine().destroy(copy, 0.5f);
      // The path finds the copy, not the template, and the child came along: its local offset (0,
      // 1, 0) added to the spawn position (3, 0, 2) gives (3, 1, 2).
      EXPECT_EQ(p.engine().findByPath("Clap/Face")->position(), Vec3(3.0f, 1.0f, 2.0f));
    };
  });
  world.loadScene("S");
  world.step(kFrame);
  ASSERT_NE(copy, nullptr);
  // The template itself is never called; the copy is created at once and joins from the next phase.
  EXPECT_THAT(log.lines,
              ElementsAre("Spawner create", "Spawner update", "Clap create", "Spawner late", "Clap late"));
  EXPECT_EQ(world.spawnedSounds().at("clap"), 1);
  // Just one start, from the copy. The template has playOnCreate set as well, but it never gets a
  // creation call.
  ASSERT_EQ(audio.events().size(), 1u);
  EXPECT_TRUE(audio.events()[0].started);
  EXPECT_EQ(audio.events()[0].clip, "clap");
  const EntityId id = copy->id();
  // The copy was to be destroyed 0.5 seconds after frame 1, so it goes at about frame 31; these
  // steps run on to frame 41. Destroying it must also stop its sound, which is why the last event
  // is a stop.
  for (int i = 0; i < 40; ++i) world.step(kFrame);
  EXPECT_EQ(world.resolve(id), nullptr);
  EXPECT_TRUE(audio.playing().empty());
  EXPECT_FALSE(audio.events().back().started);
}

// ---- routines and delayed calls -----------------------------------------------------------------

TEST(WorldRoutines, ResumeInDueOrderWithTiesInStartOrder) {
  World world;
  std::vector<std::string> order;
  Entity& e = world.createEntity("Owner");
  Probe& owner = e.add<Probe>();
  // Started in a different order from the one they are due in. Routines and delayed calls share
  // one order: the two due at 0.25 run as they were started, although one is a routine and the
  // other a call.
  world.startRoutine(owner, waitThen(0.5f, [&] { order.push_back("late"); }));
  world.startRoutine(owner, waitThen(0.25f, [&] { order.push_back("tie-1"); }));
  world.invoke(owner, 0.1f, [&] { order.push_back("early"); });
  world.invoke(owner, 0.25f, [&] { order.push_back("tie-2"); });
  for (int i = 0; i < 60; ++i) world.step(kFrame);
  EXPECT_THAT(order, ElementsAre("early", "tie-1", "tie-2", "late"));
}

// Holds references across its waits, so both the vector and the engine must outlive the routine.
// It notes the frame number at the start and after each wait.
Routine twoWaits(std::vector<std::uint64_t>& frames, Engine& engine) {
  frames.push_back(engine.frame());
  co_await WaitSeconds{1.0f};
  frames.push_back(engine.frame());
  co_await WaitSeconds{1.0f};
  frames.push_back(engine.frame());
}

TEST(WorldRoutines, RunToTheFirstWaitAtOnceThenResumeWhenDue) {
  World world;
  std::vector<std::uint64_t> frames;
  Probe& owner = world.createEntity("Owner").add<Probe>();
  world.step(kFrame);
  // Runs as far as the first co_await before returning, so the first entry is there without
  // another step.
  world.startRoutine(owner, twoWaits(frames, world));  // at time 1/60
  EXPECT_THAT(frames, ElementsAre(1u));
  for (int i = 0; i < 130; ++i) world.step(kFrame);
  // Started at time 1/60, the first wait is due at 61/60, in frame 61. The second is counted from
  // that resumption and ends 60 frames later, in frame 121.
  EXPECT_THAT(frames, ElementsAre(1u, 61u, 121u));
}

TEST(WorldRoutines, ArmedDuringTheRoutinePhaseWaitsForTheNextFrame) {
  World world;
  std::vector<std::uint64_t> frames;
  Probe& owner = world.createEntity("Owner").add<Probe>();
  world.invoke(owner, 0.0f, [&] {
    frames.push_back(world.frame());
    // This call is already due when it is made, but it must wait for the next frame. If it ran in
    // the same phase, a call that keeps arming itself with no delay would never let the frame end.
    world.invoke(owner, 0.0f, [&] { frames.push_back(world.frame()); });
  });
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_THAT(frames, ElementsAre(1u, 2u));
}

// The parameter says how the owner goes away. "nothing" is the control case, which shows that the
// tasks do run while the owner lives.
class OwnerGone : public ::testing::TestWithParam<const char*> {};

TEST_P(OwnerGone, RoutinesAndDelayedCallsNeverRun) {
  const std::string how = GetParam();
  World world;
  int ran = 0;  // by the first scene's owner only
  int generation = 0;
  Entity* owner = nullptr;
  world.registerScene("Play", [&](Engine& e) {
    Entity& parent = e.createEntity("Parent");
    owner = &e.createEntity("Owner", &parent);
    Probe& p = owner->add<Probe>();
    p.created = [&](Probe& self) {
      // A reload creates a second owner, whose tasks run as well. The flag lets them add 0, so
      // that ran counts the first owner's tasks alone. It is captured by value because it is a
      // local of this hook.
      const bool first = generation++ == 0;
      self.engine().startRoutine(self, waitThen(1.0f, [&ran, first] { ran += first; }));
      self.engine().invoke(self, 1.0f, [&ran, first] { ran += first; });
    };
  });
  world.registerScene("Other", [](Engine&) {});
  world.loadScene("Play");
  // Half a second, so both tasks are still waiting for their full second when the owner goes.
  for (int i = 0; i < 30; ++i) world.step(kFrame);
  if (how == "destroyed") world.destroy(owner);
  if (how == "parent destroyed") world.destroy(owner->parent());
  if (how == "scene unloaded") world.loadScene("Other");
  if (how == "reloaded") world.loadScene("Play");
  // Brings the total to 120 frames, or 2 seconds. That is beyond the due time of the first tasks
  // and also of those started by a reload after frame 30.
  for (int i = 0; i < 90; ++i) world.step(kFrame);
  // With the owner left alone, the routine and the delayed call add 1 each. In the other cases
  // neither may run.
  EXPECT_EQ(ran, how == "nothing" ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, OwnerGone,
                         ::testing::Values("nothing", "destroyed", "parent destroyed", "scene unloaded",
                                           "reloaded"));

TEST(WorldRoutines, OwnerMarkedForDestructionStartsNothing) {
  World world;
  bool ran = false;
  Probe& owner = world.createEntity("Owner").add<Probe>();
  // Only marks the entity, since no frame has ended yet. The reference therefore stays usable for
  // the next two calls, which must be turned down because of the mark.
  world.destroy(&owner.entity());
  world.startRoutine(owner, waitThen(0.0f, [&] { ran = true; }));
  world.invoke(owner, 0.0f, [&] { ran = true; });
  world.step(kFrame);
  EXPECT_FALSE(ran);
}

TEST(WorldRoutines, ATaskThatDestroysTheOwnerOfALaterOneStopsIt) {
  World world;
  std::vector<std::string> ran;
  Probe& first = world.createEntity("First").add<Probe>();
  Probe& second = world.createEntity("Second").add<Probe>();
  // Both calls are due in the same phase and this one was made first. The owner of the second is
  // only marked when its turn comes, so that has to be checked right before each task runs, not
  // once for the whole phase.
  world.invoke(first, 0.1f, [&] {
    ran.push_back("kill");
    world.destroy(&second.entity());
  });
  world.invoke(second, 0.1f, [&] { ran.push_back("victim"); });
  for (int i = 0; i < 10; ++i) world.step(kFrame);
  EXPECT_THAT(ran, ElementsAre("kill"));
}

// ---- activity -----------------------------------------------------------------------------------

TEST(WorldActivity, InactiveParentSilencesItsSubtree) {
  World world;
  Log log;
  Entity& level = world.createEntity("Level");
  Entity& tile = world.createEntity("Tile", &level);
  tile.setTag("MovebleObject");
  tile.add<Probe>(&log);
  // Only the parent is switched off; the tile's own flag is not touched. Calls, tag lookup and
  // component lookup must all take the parents into account.
  level.setActive(false);
  world.step(kFrame);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(world.findWithTag("MovebleObject").empty());
  EXPECT_EQ(world.findComponent<Probe>(), nullptr);

  level.setActive(true);
  world.step(kFrame);
  // Switching the parent back on is enough to bring the tile back, and it gets no new creation
  // call.
  EXPECT_THAT(log.lines, ElementsAre("Tile update", "Tile late"));
  EXPECT_THAT(world.findWithTag("MovebleObject"), ElementsAre(&tile));
}

TEST(WorldActivity, DeactivatedDuringAPhaseGetsNoFurtherCallsInIt) {
  World world;
  Log log;
  Entity& a = world.createEntity("A");
  Entity& b = world.createEntity("B");
  // A comes before B in scene order, so B is switched off before its turn in this same update
  // phase. The phase has to check activity at each call, not from a list made at its start.
  a.add<Probe>(&log).updated = [&](Probe&) { b.setActive(false); };
  b.add<Probe>(&log);
  world.step(kFrame);
  EXPECT_THAT(log.lines, ElementsAre("A update", "A late"));
}

TEST(WorldLookup, FindByPathWalksNamesFromARoot) {
  World world;
  Entity& levels = world.createEntity("Levels");
  Entity& level = world.createEntity("Level_3", &levels);
  Entity& tile = world.createEntity("Tile_2", &level);
  level.setActive(false);  // paths reach inactive entities too
  EXPECT_EQ(world.findByPath("Levels/Level_3/Tile_2"), &tile);
  EXPECT_EQ(world.findByPath("Levels"), &levels);
  // The walk fails as a whole when one name does not match; it does not return the deepest entity
  // it reached.
  EXPECT_EQ(world.findByPath("Levels/Level_4"), nullptr);
  EXPECT_EQ(world.findByPath(""), nullptr);
}

TEST(WorldServices, RecordingPlatformIsTheDefault) {
  World world;
  world.platform().openUrl("https://example.org/a");
  world.platform().share("Tessarin", "text");
  // Without a platform being set, the calls are only recorded, in the order they were made, so
  // tests open no browser or share dialog.
  const auto& calls = world.recordingPlatform().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].url, "https://example.org/a");
  EXPECT_EQ(calls[1].subject, "Tessarin");
  // The pointer tests rely on this default size: they press at (640, 360) to hit what lies at the
  // centre of the view.
  EXPECT_EQ(world.screenWidth(), 1280);
  EXPECT_EQ(world.screenHeight(), 720);
}

}  // namespace
}  // namespace tess::engine

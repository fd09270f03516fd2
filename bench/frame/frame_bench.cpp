// One engine frame of the gameplay scene beside one frame of an empty world (the floor).
// Each benchmark reports its ratio to the floor and the heap allocations per frame.
//
// Wall time on a shared machine wanders; instructions do not. Under
//   valgrind --tool=callgrind --collect-atstart=no frame_bench --benchmark_filter=NAME
// only the timed frames are counted, and the program prints how many it ran: the total divided
// by that is the instruction count of one frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TESS_TOGGLE_COUNTING() CALLGRIND_TOGGLE_COLLECT
#else
#define TESS_TOGGLE_COUNTING()
#endif

#include "boards/geometry.h"
#include "content/game.h"
#include "content/gameplay_scene.h"
#include "engine/world.h"
#include "packs/packs.h"
#include "support/alloc_counter.h"

namespace {

using tess::engine::World;

constexpr float kDt = 1.0f / 60.0f;
double gFloorNs = 1.0;  // one empty frame, measured first
benchmark::IterationCount gTimedFrames = 0;

// Runs the timed loop, then reports allocations per frame and the ratio to the empty frame.
template <class Frame>
void measure(benchmark::State& state, Frame&& frame, bool floor = false) {
  const std::uint64_t before = tess::testing::allocationCount();
  const auto start = std::chrono::steady_clock::now();
  TESS_TOGGLE_COUNTING();
  for (auto _ : state) frame();
  TESS_TOGGLE_COUNTING();
  gTimedFrames += state.iterations();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(tess::testing::allocationCount() - before) / frames;
  const double ns =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / frames;
  if (floor) gFloorNs = ns;
  state.counters["x_floor"] = ns / gFloorNs;
}

void BM_EmptyWorldFrame(benchmark::State& state) {
  World world;
  world.registerScene("Empty", [](tess::Engine&) {});
  world.loadScene("Empty");
  world.step(kDt);
  measure(
      state, [&] { world.step(kDt); }, true);
}
BENCHMARK(BM_EmptyWorldFrame);

// A level of a pack, played for a second so everything has settled.
void startLevel(World& world, tess::packs::Pack pack, int level) {
  const tess::packs::PackInfo& info = tess::packs::packInfo(pack);
  tess::content::registerGameScenes(world);
  world.prefs().setInt(info.levelKey, level);
  world.loadScene(info.gameplayScene);
  for (int i = 0; i < 60; ++i) world.step(kDt);
}

void levelIdle(benchmark::State& state, tess::packs::Pack pack, int level) {
  World world;
  startLevel(world, pack, level);
  measure(state, [&] { world.step(kDt); });
}

// Tile 0 held and carried to and fro above the board.
void levelHeld(benchmark::State& state, tess::packs::Pack pack, int level) {
  World world;
  startLevel(world, pack, level);
  const tess::Entity* tile = world.findByPath("Levels/Level_" + std::to_string(level) + "/Tile_0");
  if (!tile) {
    state.SkipWithError("the level has no tile 0");
    return;
  }
  const tess::Vec3 at = world.worldToScreen(tile->position());
  world.pointerDown({at.x, at.y});
  world.step(kDt);
  bool right = false;
  measure(state, [&] {
    right = !right;
    world.pointerMove({at.x + (right ? 40.0f : 0.0f), at.y + 200.0f});
    world.step(kDt);
  });
}

// Level 12's rule over 18 movable tiles: two rows of nine slots, two tray rows.
void BM_Synthetic18Idle(benchmark::State& state) {
  tess::boards::Board board;
  board.level = 12;
  board.setName = "Level_12";
  for (int i = 0; i < 18; ++i) {
    board.slots.push_back({std::to_string(i), tess::boards::gridToWorld(1 + i % 9, i / 9)});
    board.trays.push_back(tess::boards::gridToWorld(1 + i % 9, 4 + i / 9));
    board.startTray.push_back((i * 7) % 18);
  }
  World world;
  world.registerScene("Beginner", [&board](tess::Engine& engine) {
    tess::content::buildGameplayScene(engine, tess::packs::Pack::Beginner, {board});
  });
  world.prefs().setInt("BeginnerLevelNo", 12);
  world.loadScene("Beginner");
  for (int i = 0; i < 60; ++i) world.step(kDt);
  measure(state, [&] { world.step(kDt); });
}
BENCHMARK(BM_Synthetic18Idle);

}  // namespace

int main(int argc, char** argv) {
  // Every level of every pack idle (BM_Idle/Normal/13), and a tile held on the heaviest boards.
  for (tess::packs::Pack pack : tess::packs::kPacks) {
    const tess::packs::PackInfo& info = tess::packs::packInfo(pack);
    for (const tess::rules::LevelRow& row : info.rows)
      benchmark::RegisterBenchmark(("BM_Idle/" + info.name + "/" + std::to_string(row.level)).c_str(),
                                   levelIdle, pack, row.level);
  }
  for (const auto& [pack, level] : {std::pair{tess::packs::Pack::Beginner, 12},
                                    {tess::packs::Pack::Normal, 4},
                                    {tess::packs::Pack::Normal, 13},
                                    {tess::packs::Pack::Normal, 18}})
    benchmark::RegisterBenchmark(
        ("BM_Held/" + tess::packs::packInfo(pack).name + "/" + std::to_string(level)).c_str(), levelHeld,
        pack, level);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fprintf(stderr, "timed frames: %lld\n", static_cast<long long>(gTimedFrames));
}

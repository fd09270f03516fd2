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

// Level 12 of the Beginner pack, played for a second so everything has settled.
void startLevel(World& world, int level) {
  tess::content::registerGameScenes(world);
  world.prefs().setInt("BeginnerLevelNo", level);
  world.loadScene("Beginner");
  for (int i = 0; i < 60; ++i) world.step(kDt);
}

void BM_Level12Idle(benchmark::State& state) {
  World world;
  startLevel(world, 12);
  measure(state, [&] { world.step(kDt); });
}
BENCHMARK(BM_Level12Idle);

// Tile 0 held and carried to and fro above the board.
void BM_Level12Held(benchmark::State& state) {
  World world;
  startLevel(world, 12);
  const tess::Entity* tile = world.findByPath("Levels/Level_12/Tile_0");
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
BENCHMARK(BM_Level12Held);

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fprintf(stderr, "timed frames: %lld\n", static_cast<long long>(gTimedFrames));
}

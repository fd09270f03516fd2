/*
 * Times two pieces of desktop drawing work: collecting a frame from a loaded game scene, and
 * filling a list with an emitter's particles.
 */
#include <benchmark/benchmark.h>

#include "content/game.h"
#include "desktop/particles.h"
#include "desktop/scene_view.h"
#include "engine/world.h"

namespace {

void BM_CollectBeginnerScene(benchmark::State& state) {
  tess::engine::World world;
  tess::content::registerGameScenes(world);
  world.prefs().setInt("BeginnerLevelNo", static_cast<int>(state.range(0)));
  world.loadScene("Beginner");
  // Stepped once outside the timed loop, so each iteration collects the same world state.
  world.step(1.0f / 60.0f);
  for (auto _ : state) {
    auto frame = tess::desktop::collectScene(world, 1280, 720);
    benchmark::DoNotOptimize(frame.solids.data());
  }
}
BENCHMARK(BM_CollectBeginnerScene)->Arg(1)->Arg(30);

void BM_ParticleBurst(benchmark::State& state) {
  tess::ParticleEmitter emitter;
  emitter.count = static_cast<int>(state.range(0));
  std::vector<tess::desktop::Particle> out;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later bursts reuse the memory of the first.
    out.clear();
    tess::desktop::burstParticles(emitter, tess::Vec3(0.0f), 42, 0.5f, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ParticleBurst)->Arg(80)->Arg(800);

}  // namespace

BENCHMARK_MAIN();

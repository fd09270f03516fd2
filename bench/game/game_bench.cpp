// The whole game's larger costs, each beside its floor (docs/performance.md):
// - the Beginner pack played through the pointer, every tile of every level dragged home by the
//   script runner, beside as many frames of an empty world;
// - the proof of each pack file, in full (tests, tessarin-levels) and as a start does it, beside
//   reading and parsing the same file; and the full proof of one generated 18-tile board beside
//   its structure checks alone.
// Each reports x_floor, its time over its floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "boards/board_check.h"
#include "boards/board_file.h"
#include "boards/board_generate.h"
#include "content/game.h"
#include "engine/world.h"
#include "packs/packs.h"
#include "script/interpreter.h"

namespace {

using namespace tess;
using Clock = std::chrono::steady_clock;

std::map<std::string, double> gFloorNs;  // by floor name, measured before what is set beside it

// Times the loop; a floor records its time per iteration, anything else reports its ratio.
template <class Body>
void measure(benchmark::State& state, const std::string& floor, bool isFloor, Body&& body) {
  const auto start = Clock::now();
  for (auto _ : state) body();
  const double ns = static_cast<double>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()) /
                    static_cast<double>(state.iterations());
  if (isFloor) gFloorNs[floor] = ns;
  const auto it = gFloorNs.find(floor);
  if (it != gFloorNs.end()) state.counters["x_floor"] = ns / it->second;
}

std::string packPath(const packs::PackInfo& pack) {
  return std::string(TESS_SOURCE_DIR) + "/data/" + pack.boardFile;
}

// ---- the playthrough ----

// Each board's tiles dragged home in the order they lie on the tray, then NEXT.
std::string dragsHome(const packs::PackInfo& pack, const std::vector<boards::Board>& boards) {
  std::ostringstream s;
  s << "set-int " << pack.levelKey << " 1\nload " << pack.gameplayScene << "\nframes 2\n";
  for (const boards::Board& board : boards) {
    std::vector<std::size_t> order(board.tileCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return board.startTray[a] < board.startTray[b]; });
    for (std::size_t tile : order) s << "drag tile:" << tile << " slot:" << tile << "\n";
    s << "wait 1.05\nclick NEXT\n";
  }
  return s.str();
}

struct Playthrough {
  std::string script;
  std::uint64_t frames = 0;  // what one run steps
};

const Playthrough& beginnerPlaythrough() {
  static const Playthrough p = [] {
    const packs::PackInfo& pack = packs::packInfo(packs::Pack::Beginner);
    Playthrough out;
    out.script = dragsHome(pack, boards::loadCheckedPack(packPath(pack), boards::Proof::Structure).boards);
    engine::World world;
    content::registerGameScenes(world);
    std::istringstream in(out.script);
    std::ostringstream none;
    script::Interpreter(world, none, none).run(in, "playthrough");
    out.frames = world.frame();
    return out;
  }();
  return p;
}

void BM_EmptyWorldPlaythroughFrames(benchmark::State& state) {
  const std::uint64_t frames = beginnerPlaythrough().frames;
  engine::World world;
  world.registerScene("Empty", [](Engine&) {});
  world.loadScene("Empty");
  measure(state, "playthrough", true, [&] {
    for (std::uint64_t i = 0; i < frames; ++i) world.step(1.0f / 60.0f);
  });
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_EmptyWorldPlaythroughFrames)->Unit(benchmark::kMillisecond);

void BM_BeginnerPlaythrough(benchmark::State& state) {
  const Playthrough& p = beginnerPlaythrough();
  int code = 0;
  measure(state, "playthrough", false, [&] {
    engine::World world;
    content::registerGameScenes(world);
    std::istringstream in(p.script);
    std::ostringstream out, err;
    code = script::Interpreter(world, out, err).run(in, "playthrough");
  });
  if (code != script::kExitOk) state.SkipWithError("the playthrough failed");
  state.counters["frames"] = static_cast<double>(p.frames);
}
BENCHMARK(BM_BeginnerPlaythrough)->Unit(benchmark::kMillisecond);

// ---- the proofs ----

void BM_ReadPackFile(benchmark::State& state) {
  const packs::PackInfo& pack = packs::packInfo(packs::kPacks[static_cast<std::size_t>(state.range(0))]);
  const std::string path = packPath(pack);
  measure(state, pack.id, true, [&] { benchmark::DoNotOptimize(boards::readBoardFile(path).boards.size()); });
  state.SetLabel(pack.id);
}

void BM_ProvePackFile(benchmark::State& state) {
  const packs::PackInfo& pack = packs::packInfo(packs::kPacks[static_cast<std::size_t>(state.range(0))]);
  const std::string path = packPath(pack);
  const auto proof = state.range(1) == 0 ? boards::Proof::Structure : boards::Proof::Full;
  bool ok = true;
  measure(state, pack.id, false, [&] { ok = boards::loadCheckedPack(path, proof).ok(); });
  if (!ok) state.SkipWithError("the pack fails its proof");
  state.SetLabel(pack.id + (proof == boards::Proof::Full ? " full" : " as a start"));
}

void proofArgs(benchmark::internal::Benchmark* b) {
  for (int pack = 0; pack < 3; ++pack) b->Args({pack, 0})->Args({pack, 1});
}

BENCHMARK(BM_ReadPackFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProvePackFile)->Apply(proofArgs)->Unit(benchmark::kMillisecond);

// One board of 18 movable tiles on the Normal grid, where such boards live, generated for the row
// of Beginner level 30 with a fixed seed.
struct BigBoard {
  rules::LevelRow row;
  std::optional<boards::Board> board;
};

const BigBoard& bigBoard() {
  static const BigBoard b = [] {
    BigBoard out;
    const packs::PackInfo& pack = packs::packInfo(packs::Pack::Beginner);
    out.row = *pack.row(pack.levelCount);
    out.row.tiles = 18;
    out.row.groups = {};
    boards::GenerateOptions options;
    options.tiles = 18;
    options.grid = packs::packInfo(packs::Pack::Normal).defaultGrid;
    out.board = boards::generateBoard(out.row, pack.levelCount, 7, options).board;
    return out;
  }();
  return b;
}

void BM_Structure18TileBoard(benchmark::State& state) {
  const BigBoard& b = bigBoard();
  if (!b.board) return state.SkipWithError("no 18-tile board was generated");
  measure(state, "18 tiles", true, [&] {
    benchmark::DoNotOptimize(
        boards::checkBoard(*b.board, b.row, boards::kSearchLimit, boards::Proof::Structure));
  });
}
BENCHMARK(BM_Structure18TileBoard)->Unit(benchmark::kMicrosecond);

void BM_Prove18TileBoard(benchmark::State& state) {
  const BigBoard& b = bigBoard();
  if (!b.board) return state.SkipWithError("no 18-tile board was generated");
  std::size_t problems = 0;
  measure(state, "18 tiles", false, [&] { problems = boards::checkBoard(*b.board, b.row).size(); });
  if (problems != 0) state.SkipWithError("the 18-tile board fails its proof");
}
BENCHMARK(BM_Prove18TileBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

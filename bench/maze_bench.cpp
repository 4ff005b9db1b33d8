#include <benchmark/benchmark.h>

#include <cstdint>

#include "bounds.h"
#include "hosts/headless/headless_host.h"
#include "maze/maze_generator.h"
#include "maze/passage_grid.h"
#include "platform/virtual_pc.h"

namespace orbiline {
namespace {

const MazeShape kLargest{60, 17, 30};

// The largest maze, unpaced: the headless host never waits, so this is the
// real cost of the walk plus the countdown's text drawing and the clock.
void BM_GenerateLargestMaze(benchmark::State& state) {
  HeadlessHost::Options options;
  options.limitSeconds = 1e15;
  HeadlessHost host(options);
  VirtualPc pc(host);
  pc.screen.enterGraphicsMode();
  pc.numbers.seedRandom(42);
  PassageGrid grid;
  std::int64_t virtualNanos = 0;
  for (auto _ : state) {
    const std::int64_t before = pc.clock.now();
    generateMaze(kLargest, grid, pc.numbers, pc.screen);
    virtualNanos = pc.clock.now() - before;
    benchmark::DoNotOptimize(grid);
  }
  // What one maze costs in virtual time, the time a paced host takes to show it.
  state.counters["virtual_s"] = static_cast<double>(virtualNanos) / 1e9;
  state.counters["cells"] = 1098;
}
BENCHMARK(BM_GenerateLargestMaze)->Unit(benchmark::kMicrosecond);

// The walk alone, without the status note and the countdown: the generator's
// own work, about 4,200 dependent steps, against its floor, the 1,099 draws of
// the random numbers it makes (each through the same service, clock and all).
void BM_CarveLargestMaze(benchmark::State& state) {
  HeadlessHost::Options options;
  options.limitSeconds = 1e15;
  HeadlessHost host(options);
  VirtualPc pc(host);
  pc.numbers.seedRandom(42);
  PassageGrid grid;
  const auto carve = [&](int) {
    carveMaze(kLargest, grid, pc.numbers, nullptr);
    benchmark::DoNotOptimize(grid);
  };
  for (auto _ : state) carve(0);
  float sum = 0;
  const auto draws = [&](int) {
    for (int i = 0; i < 1099; ++i) sum += pc.numbers.nextRandom();
    benchmark::DoNotOptimize(sum);
  };
  const bench::Interleaved t = bench::interleaved(carve, 50, draws, 50);
  state.counters["us_per_maze"] = t.figure / 1000.0;
  state.counters["draws_us"] = t.bound / 1000.0;
  state.counters["ratio"] = t.ratio();
}
BENCHMARK(BM_CarveLargestMaze)->Unit(benchmark::kMicrosecond);

// For scale: one plain pass over the same 1098 cells, reading and writing
// every mask once.
void BM_PlainPassOverLargestBlock(benchmark::State& state) {
  PassageGrid grid;
  std::int16_t seed = 1;
  for (auto _ : state) {
    for (int v = 0; v <= kLargest.maxVertex; ++v) {
      for (int l = 0; l <= kLargest.maxLevel; ++l) {
        grid.masks[l][v] = static_cast<std::int16_t>((grid.masks[l][v] + seed + l + v) & 0xF);
      }
    }
    benchmark::DoNotOptimize(grid);
    ++seed;
  }
  state.counters["cells"] = 1098;
}
BENCHMARK(BM_PlainPassOverLargestBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbiline

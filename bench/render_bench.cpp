// Unpaced cost of the geometry and the maze drawing at the largest shape
// (61 vertices, 18 levels) on the headless host, next to what a plain memset
// of the screen costs.  "pixels" is how many pixels each step changes, summed
// over the steps (the whole screen for a clear), counted once outside the
// timing; pixels/s sets that against the memset bound.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bounds.h"
#include "hosts/headless/headless_host.h"
#include "maze/maze_generator.h"
#include "platform/virtual_pc.h"
#include "render/finale_animation.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"

namespace orbiline {
namespace {

HeadlessHost::Options unlimited() {
  HeadlessHost::Options options;
  options.limitSeconds = 1e9;  // virtual seconds: never reached by a benchmark run
  return options;
}

// The largest maze, carved by the program's own generator, on its own PC.
struct LargestMaze {
  LargestMaze() {
    pc.numbers.seedRandom(17);
    generateMaze(shape, grid, pc.numbers, pc.screen);
    openGoal(shape, grid);
    computeCorners(shape, angles, corners, pc.screen);
  }

  HeadlessHost host{unlimited()};
  VirtualPc pc{host};
  MazeShape shape{60, 17, 30};
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  MazeRenderer renderer{pc.screen, shape, grid, corners};
};

void reportPixels(benchmark::State& state, double pixelsPerRun) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["pixels"] = pixelsPerRun;
  state.counters["pixels/s"] = benchmark::Counter(pixelsPerRun * runs, benchmark::Counter::kIsRate);
}

// Runs `step` on the maze's screen and returns how many pixels it changed.
template <typename Step>
std::uint64_t changedBy(LargestMaze& maze, Step step) {
  const auto before = std::make_unique<Picture>(maze.pc.picture);
  step();
  std::uint64_t changed = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    changed += maze.pc.picture.pixels[i] != before->pixels[i];
  }
  return changed;
}

// The finale's steps one by one, as runFinale takes them, each counted.
std::uint64_t finalePixels(LargestMaze& maze) {
  ScreenServices& screen = maze.pc.screen;
  std::uint64_t pixels = changedBy(maze, [&] { maze.renderer.drawMaze(); });
  const auto [x, y] = maze.renderer.centreOf(cellAt(maze.shape.maxLevel, maze.shape.goalVertex));
  for (int palette = 0; palette <= 1; ++palette) {
    pixels += changedBy(maze, [&] { screen.floodFill(x, y, palette + 1, 3); });
    pixels += changedBy(maze, [&] { screen.floodFill(x, y, 0, 3); });
  }
  int colour = 0;
  for (int level = 0; level <= maze.shape.maxLevel; ++level) {
    for (int vertex = maze.shape.maxVertex; vertex >= 0; --vertex) {
      const Cell cell = cellAt(level, vertex);
      pixels += changedBy(maze, [&] {
        maze.renderer.drawOutline(cell, 3);
        const ScreenPoint centre = maze.renderer.centreOf(cell);
        screen.floodFill(centre.x, centre.y, colour, 3);
      });
      colour = (colour + 1) % 4;
    }
  }
  return pixels;
}

void BM_ComputeCorners(benchmark::State& state) {
  auto maze = std::make_unique<LargestMaze>();
  for (auto _ : state) {
    computeCorners(maze->shape, maze->angles, maze->corners, maze->pc.screen);
    benchmark::DoNotOptimize(maze->corners);
  }
}
BENCHMARK(BM_ComputeCorners)->Unit(benchmark::kMicrosecond);

void BM_DrawNewMaze(benchmark::State& state) {
  auto maze = std::make_unique<LargestMaze>();
  const double pixels = static_cast<double>(
      kScreenWidth * kScreenHeight + changedBy(*maze, [&] { maze->renderer.drawNewMaze(); }));
  for (auto _ : state) maze->renderer.drawNewMaze();
  reportPixels(state, pixels);
}
BENCHMARK(BM_DrawNewMaze)->Unit(benchmark::kMicrosecond);

// Each run starts from the freshly drawn maze, as after a game.
void BM_RunFinale(benchmark::State& state) {
  auto maze = std::make_unique<LargestMaze>();
  maze->renderer.drawNewMaze();
  const auto fresh = std::make_unique<Picture>(maze->pc.picture);
  const double pixels = static_cast<double>(finalePixels(*maze));
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    maze->pc.picture = *fresh;
    state.ResumeTiming();
    const std::uint64_t framesBefore = maze->host.framesShown();
    runFinale(maze->renderer);
    frames += maze->host.framesShown() - framesBefore;
  }
  reportPixels(state, pixels);
  // Frames the virtual clock handed to the host on the way (each a copy of
  // the picture), so the figure shows what the headless host itself costs.
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunFinale)->Unit(benchmark::kMicrosecond);

// One flood through every corridor of the drawn maze from the goal cell, as
// the finale floods it, in alternating colours so every fill repaints them
// all: the cost per painted pixel, against a memset of each horizontal run of
// the painted corridors, the least any fill by spans can write.
void BM_FillMazeCorridors(benchmark::State& state) {
  auto maze = std::make_unique<LargestMaze>();
  maze->renderer.drawNewMaze();
  const ScreenPoint goal =
      maze->renderer.centreOf(cellAt(maze->shape.maxLevel, maze->shape.goalVertex));
  const int x = goal.x, y = goal.y;
  ScreenServices& screen = maze->pc.screen;
  const auto corridors = changedBy(*maze, [&] { screen.floodFill(x, y, 2, 3); });
  const std::vector<bench::Run> runs = bench::runsOfColour(maze->pc.picture.pixels.data(), 2);
  int paint = 1;
  const auto fill = [&](int) {
    screen.floodFill(x, y, paint, 3);
    paint = 3 - paint;
  };
  for (auto _ : state) fill(0);
  const bench::Interleaved t = bench::interleaved(fill, 20, bench::MemsetRuns(runs), 20);
  const auto pixels = static_cast<double>(corridors);
  state.counters["pixels"] = pixels;
  state.counters["runs"] = static_cast<double>(runs.size());
  state.counters["ns_per_pixel"] = t.figure / pixels;
  state.counters["memset_ns_per_pixel"] = t.bound / pixels;
  state.counters["ratio"] = t.ratio();
}
BENCHMARK(BM_FillMazeCorridors)->Unit(benchmark::kMicrosecond);

// The bound: writing every pixel of the screen once with memset.
void BM_MemsetScreen(benchmark::State& state) {
  auto picture = std::make_unique<Picture>();
  std::uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(picture->pixels.data(), colour++ & 3, picture->pixels.size());
    benchmark::ClobberMemory();
  }
  reportPixels(state, kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_MemsetScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbiline

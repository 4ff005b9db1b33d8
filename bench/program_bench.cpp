// Whole runs of the program, unpaced: the computer solving the largest maze
// from the menu to its route, and one maze of the random show from its shape
// to its mosaic.
#include <benchmark/benchmark.h>

#include "hosts/headless/headless_host.h"
#include "maze/maze_generator.h"
#include "platform/virtual_pc.h"
#include "render/finale_animation.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

void BM_SolveLargestMazeFromTheMenu(benchmark::State& state) {
  for (auto _ : state) {
    HeadlessHost::Options options;
    options.idleSeconds = 0;  // the run ends at the solver's final wait
    HeadlessHost host(options, parseKeyScript("2{Enter}61{Enter}18{Enter}"));
    Program program(host);
    program.run();
    benchmark::DoNotOptimize(program.state().path.entries[0]);
  }
}
BENCHMARK(BM_SolveLargestMazeFromTheMenu)->Unit(benchmark::kMillisecond);

void BM_OneRandomShowMaze(benchmark::State& state) {
  HeadlessHost::Options options;
  options.limitSeconds = 1e12;
  HeadlessHost host(options);
  VirtualPc pc(host);
  MazeShape shape;
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  MazeRenderer renderer(pc.screen, shape, grid, corners);
  pc.screen.enterGraphicsMode();
  pc.numbers.seedRandom(0);
  for (auto _ : state) {
    shape.maxVertex = static_cast<std::int16_t>(floorToInt(pc.numbers.nextRandom() * 58.0f) + 3);
    shape.maxLevel = static_cast<std::int16_t>(floorToInt(pc.numbers.nextRandom() * 15.0f) + 3);
    shape.goalVertex = static_cast<std::int16_t>(shape.maxVertex / 2);
    generateMaze(shape, grid, pc.numbers, pc.screen);
    computeCorners(shape, angles, corners, pc.screen);
    pc.screen.clearScreen();
    runFinale(renderer);
  }
}
BENCHMARK(BM_OneRandomShowMaze)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbiline

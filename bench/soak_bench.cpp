// The random show's work, maze after maze on one virtual PC, headless and
// unpaced: a random shape as the show draws it, generateMaze, computeCorners,
// a cleared screen and runFinale.  Every maze must be perfect and come out of
// the finale unchanged, the fill must never need more than its one
// allocation, and the memory of the process must not grow once the first
// thousand mazes are done.
//
//   orbiline_bench --benchmark_filter=Soak/200      the short soak, for CI
//   orbiline_bench --benchmark_filter=Soak/10000    the long one, for figures
//
// Counters: mazes per second, peak resident memory (getrusage) after 1,000
// mazes and at the end, resident memory now at both points, and the virtual
// seconds the show would have spent per maze.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../tests/support/maze_invariants.h"
#include "hosts/headless_host.h"
#include "maze/maze_generator.h"
#include "platform/numbers.h"
#include "platform/virtual_pc.h"
#include "render/finale_animation.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"

namespace orbiline {
namespace {

// Memory that stays with the process may grow by no more than this after the
// first thousand mazes: room for the allocator's own bookkeeping, far less
// than one maze's worth of anything kept per maze.
constexpr double kGrowthSlackMb = 1.0;
constexpr int kSettledAfter = 1000;

double peakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

struct Show {
  Show() : host(options()), pc(host) {
    pc.screen.enterGraphicsMode();
    pc.screen.setColours(0, 1);
    pc.screen.clearScreen();
    pc.keyboard.seedRandom(17);
  }

  static HeadlessHost::Options options() {
    HeadlessHost::Options o;
    o.limitSeconds = 1e15;  // never: the show polls no key here
    return o;
  }

  // One maze of the show; returns its faults, "" when there are none.
  std::string oneMaze() {
    KeyboardAndNumbers& numbers = pc.keyboard;
    // The show's shape: highest indices drawn directly, vertex first.
    shape.maxVertex = static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * 58.0f) + 3);
    shape.maxLevel = static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * 15.0f) + 3);
    shape.goalVertex =
        static_cast<std::int16_t>(floorToInt(static_cast<float>(shape.maxVertex) * 0.5f));
    generateMaze(shape, grid, numbers, pc.screen);
    std::string faults = mazeFaults(shape, grid, false);
    if (!faults.empty()) return faults;
    const PassageGrid made = grid;

    computeCorners(shape, angles, corners, pc.screen);
    pc.screen.clearScreen();
    MazeRenderer renderer(pc.screen, shape, grid, corners, current);
    runFinale(renderer);

    if (std::memcmp(&made, &grid, sizeof grid) != 0) return "the finale changed the maze";
    if (pc.screen.fillCapacity() != ScreenServices::kFillStackLimit) {
      return "the fill's working storage was reallocated";
    }
    return {};
  }

  HeadlessHost host;
  VirtualPc pc;
  MazeShape shape;
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  Cell current;
};

void BM_RandomShowSoak(benchmark::State& state) {
  const int mazes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Show show;
    double peakSettled = 0;
    double residentSettled = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int m = 1; m <= mazes; ++m) {
      const std::string faults = show.oneMaze();
      if (!faults.empty()) {
        state.SkipWithError(("maze " + std::to_string(m) + ": " + faults).c_str());
        return;
      }
      if (m == std::min(kSettledAfter, mazes)) {
        peakSettled = peakResidentMb();
        residentSettled = residentMb();
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peakEnd = peakResidentMb();
    const double residentEnd = residentMb();

    state.counters["mazes_per_s"] = mazes / seconds;
    state.counters["peak_mb_1000"] = peakSettled;
    state.counters["peak_mb_end"] = peakEnd;
    state.counters["rss_mb_1000"] = residentSettled;
    state.counters["rss_mb_end"] = residentEnd;
    state.counters["virtual_s_per_maze"] = show.pc.clock.seconds() / mazes;
    if (mazes > kSettledAfter && (peakEnd - peakSettled > kGrowthSlackMb ||
                                  residentEnd - residentSettled > kGrowthSlackMb)) {
      char message[160];
      std::snprintf(message, sizeof message,
                    "memory grew after %d mazes: peak %.1f -> %.1f MB, resident %.1f -> %.1f MB",
                    kSettledAfter, peakSettled, peakEnd, residentSettled, residentEnd);
      state.SkipWithError(message);
    }
  }
}
BENCHMARK(BM_RandomShowSoak)
    ->Name("Soak")
    ->Arg(200)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace orbiline

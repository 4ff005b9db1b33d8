// The random show for thousands of mazes, through the whole program on a
// headless host, unpaced: "3" at the menu, then no key until the soak has
// seen enough.  The show looks at the keyboard only at its two checks, after
// the generation and after the finale, so the host sees every maze there:
// at the first check it must be perfect, at the second unchanged by the
// corners and the finale, and the fill must never have kept more spans
// pending than its one allocation holds.  The memory of the process must not grow once the first
// thousand mazes are done.
//
//   orbiline_bench --benchmark_filter=Soak/200      the short soak, for CI
//   orbiline_bench --benchmark_filter=Soak/10000    the long one, for figures
//
// Counters: mazes per second, peak resident memory (getrusage) after 1,000
// mazes and at the end, resident memory now at both points, and the virtual
// seconds the show spends per maze.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "../tests/support/maze_invariants.h"
#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "shell/mode_sequencer.h"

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

// The headless host with the soak's eyes at the show's two checks.  Ends the
// run (as a closed window) at the first check of the maze after the last.
class SoakHost final : public Host {
 public:
  SoakHost(int mazes, Program*& program)
      : mazes_(mazes), program_(program), inner_(options(), parseKeyScript("3{Enter}")) {}

  int mazes() const { return done_; }
  const std::string& fault() const { return fault_; }
  double peakSettled() const { return peakSettled_; }
  double residentSettled() const { return residentSettled_; }

  std::optional<EndReason> idlePoll(std::int64_t virtualNanos, KeyQueue& keys) override {
    const ProgramState& state = program_->state();
    const std::uint64_t draws = program_->pc().random.draws();
    if (state.menu.menuChoice == 3 && draws != drawsAtLastCheck_) {
      // The first check: a new maze is generated.
      drawsAtLastCheck_ = draws;
      if (done_ == mazes_) return EndReason::Closed;
      fault_ = mazeFaults(state.shape, state.grid, false);
      if (!fault_.empty()) return EndReason::Closed;
      made_ = state.grid;
      secondCheckDue_ = true;
    } else if (secondCheckDue_) {
      // The second check: the maze drawn and animated.
      secondCheckDue_ = false;
      if (std::memcmp(&made_, &state.grid, sizeof made_) != 0) {
        fault_ = "the corners or the finale changed the maze";
      } else if (program_->pc().screen.fillHighWater() > ScreenServices::kFillStackLimit) {
        fault_ = "a fill kept more spans pending than its working storage holds";
      }
      if (!fault_.empty()) return EndReason::Closed;
      if (++done_ == std::min(kSettledAfter, mazes_)) {
        peakSettled_ = peakResidentMb();
        residentSettled_ = residentMb();
      }
    }
    return inner_.idlePoll(virtualNanos, keys);
  }

  bool hasColourScreen() override { return inner_.hasColourScreen(); }
  void enterGraphics() override { inner_.enterGraphics(); }
  void leaveGraphics() override { inner_.leaveGraphics(); }
  void writeTerminal(std::string_view text) override { inner_.writeTerminal(text); }
  std::optional<EndReason> frame(const Picture& picture, std::int64_t virtualNanos,
                                 KeyQueue& keys) override {
    return inner_.frame(picture, virtualNanos, keys);
  }
  void startTone(double hz, double seconds, std::int64_t virtualNanos) override {
    inner_.startTone(hz, seconds, virtualNanos);
  }
  void stopTone(std::int64_t virtualNanos) override { inner_.stopTone(virtualNanos); }
  int clockSeconds() override { return inner_.clockSeconds(); }

 private:
  static HeadlessHost::Options options() {
    HeadlessHost::Options o;
    o.second = 17;
    o.idleSeconds = 1e15;  // never: the soak decides when the show ends
    o.limitSeconds = 1e15;
    return o;
  }

  int mazes_;
  Program*& program_;
  HeadlessHost inner_;
  int done_ = 0;
  std::uint64_t drawsAtLastCheck_ = 0;
  bool secondCheckDue_ = false;
  PassageGrid made_;
  std::string fault_;
  double peakSettled_ = 0;
  double residentSettled_ = 0;
};

void BM_RandomShowSoak(benchmark::State& state) {
  const int mazes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Program* program = nullptr;
    SoakHost host(mazes, program);
    Program show(host);
    program = &show;
    const auto start = std::chrono::steady_clock::now();
    show.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peakEnd = peakResidentMb();
    const double residentEnd = residentMb();

    if (!host.fault().empty()) {
      state.SkipWithError(
          ("maze " + std::to_string(host.mazes() + 1) + ": " + host.fault()).c_str());
      return;
    }
    if (show.endReason() != EndReason::Closed || host.mazes() != mazes) {
      state.SkipWithError("the show ended before the soak was done");
      return;
    }
    state.counters["mazes_per_s"] = mazes / seconds;
    state.counters["peak_mb_1000"] = host.peakSettled();
    state.counters["peak_mb_end"] = peakEnd;
    state.counters["rss_mb_1000"] = host.residentSettled();
    state.counters["rss_mb_end"] = residentEnd;
    state.counters["virtual_s_per_maze"] = show.pc().clock.seconds() / mazes;
    if (mazes > kSettledAfter && (peakEnd - host.peakSettled() > kGrowthSlackMb ||
                                  residentEnd - host.residentSettled() > kGrowthSlackMb)) {
      char message[160];
      std::snprintf(message, sizeof message,
                    "memory grew after %d mazes: peak %.1f -> %.1f MB, resident %.1f -> %.1f MB",
                    kSettledAfter, host.peakSettled(), peakEnd, host.residentSettled(),
                    residentEnd);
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

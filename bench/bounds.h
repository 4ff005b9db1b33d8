#pragma once
// The bounds the benchmarks set their figures against, each timed in the same
// run as the figure, in rounds taken in turn with the figure's, so that both
// see the same machine and the same load: a memset of the bytes a fill
// paints, a plain line loop over the pixels a line sets, the random draws of
// the maze walk.  Each is the best of its rounds, the least disturbed by the
// load, and each benchmark prints its figure as a ratio to its bound.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace orbiline::bench {

// Nanoseconds one call of `work` takes, best of `rounds` rounds of `repeats`.
template <typename Work>
double bestNanos(Work&& work, int repeats, int rounds = 5) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work(i);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / repeats);
  }
  return best;
}

// A figure and its bound, each in nanoseconds per call, timed in alternating
// rounds so that both see the same moments of a shared machine; each is the
// best of its rounds, the least disturbed.
struct Interleaved {
  double figure = 0;
  double bound = 0;
  double ratio() const { return figure / bound; }
};

template <typename Figure, typename Bound>
Interleaved interleaved(Figure&& figure, int figureRepeats, Bound&& bound, int boundRepeats,
                        int rounds = 15) {
  Interleaved best{1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    best.figure = std::min(best.figure, bestNanos(figure, figureRepeats, 1));
    best.bound = std::min(best.bound, bestNanos(bound, boundRepeats, 1));
  }
  return best;
}

// One memset of `bytes` bytes, in a colour that changes with i.
class Memset {
 public:
  explicit Memset(std::size_t bytes) : buffer_(bytes) {}
  void operator()(int i) {
    std::memset(buffer_.data(), i & 3, buffer_.size());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<unsigned char> buffer_;
};

// A horizontal run of pixels of one colour on a 320x200 byte screen.
struct Run {
  int offset;
  int length;
};

// Every maximal horizontal run of `colour`, row by row.
inline std::vector<Run> runsOfColour(const std::uint8_t* screen, std::uint8_t colour) {
  std::vector<Run> runs;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320;) {
      if (screen[y * 320 + x] != colour) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < 320 && screen[y * 320 + x] == colour) ++x;
      runs.push_back(Run{y * 320 + from, x - from});
    }
  }
  return runs;
}

// A memset of every run once, each run on its own.
class MemsetRuns {
 public:
  explicit MemsetRuns(std::vector<Run> runs) : runs_(std::move(runs)), screen_(320 * 200) {}
  void operator()(int i) {
    for (const Run& run : runs_) {
      std::memset(screen_.data() + run.offset, i & 3, static_cast<std::size_t>(run.length));
    }
    benchmark::ClobberMemory();
  }

 private:
  std::vector<Run> runs_;
  std::vector<unsigned char> screen_;
};

// The textbook line into a 320-byte-wide byte screen, with the same pixel
// rule as the screen's (pixel k lies floor((floor(M/2) + k*m) / M) minor steps
// from the start) and nothing else: no clipping, no clock, no bookkeeping.
// Never inlined, so the bound is the same code in every build, however the
// benchmark around it is optimised.
[[gnu::noinline]] inline void plainLine(std::uint8_t* screen, int x1, int y1, int x2, int y2,
                                        std::uint8_t colour) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int adx = std::abs(dx), ady = std::abs(dy);
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  const bool xMajor = adx >= ady;
  const int major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int majorStep = xMajor ? sx : sy * 320, minorStep = xMajor ? sy * 320 : sx;
  int at = y1 * 320 + x1;
  int error = major / 2;
  for (int k = 0; k <= major; ++k) {
    screen[at] = colour;
    error += minor;
    if (error >= major) {
      error -= major;
      at += minorStep;
    }
    at += majorStep;
  }
}

}  // namespace orbiline::bench

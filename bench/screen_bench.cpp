// The drawing primitives of the virtual PC, unpaced: a headless host that
// never waits and whose time limit is never reached.  The fill benchmarks
// also time a memset of as many bytes as the fill paints, the lines a plain
// loop over the same pixels, in turns with the figure (bounds.h), and print
// the figure's ratio to it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bounds.h"
#include "hosts/headless/headless_host.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {
namespace {

// A host that takes frames and does nothing with them, to tell the screen's
// own cost from the headless host's copy of every frame.
class NullHost final : public Host {
 public:
  bool hasColourScreen() override { return true; }
  void enterGraphics() override {}
  void leaveGraphics() override {}
  void writeTerminal(std::string_view) override {}
  std::optional<EndReason> frame(const Picture&, std::int64_t, KeyQueue&) override {
    return std::nullopt;
  }
  std::optional<EndReason> idlePoll(std::int64_t, KeyQueue&) override { return std::nullopt; }
  void startTone(double, double, std::int64_t) override {}
  void stopTone(std::int64_t) override {}
  int clockSeconds() override { return 0; }
};

// Argument 0 of every benchmark: 0 runs on the headless host, 1 on NullHost.
struct Rig {
  explicit Rig(const benchmark::State& state)
      : headless(options()),
        host(state.range(0) == 0 ? static_cast<Host&>(headless) : nullHost),
        clock(host, picture, keys),
        speaker(clock, host),
        screen(picture, clock, speaker, host) {
    screen.enterGraphicsMode();
  }
  static HeadlessHost::Options options() {
    HeadlessHost::Options o;
    o.limitSeconds = 1e9;  // about 30 years of virtual time
    return o;
  }
  HeadlessHost headless;
  NullHost nullHost;
  Host& host;
  Picture picture;
  KeyQueue keys;
  VirtualClock clock;
  Speaker speaker;
  ScreenServices screen;
};

// The figure per pixel beside its bound, timed in turns (bounds.h).
void reportRatio(benchmark::State& state, const bench::Interleaved& t, double pixels,
                 const char* boundName) {
  state.counters["ns_per_pixel"] = t.figure / pixels;
  state.counters[boundName] = t.bound / pixels;
  state.counters["ratio"] = t.ratio();
}

// A fan of lines of every slope across the whole screen.
template <typename Line>
void drawFan(Line&& line) {
  for (int x = 0; x < kScreenWidth; x += 8) line(x, 0, kScreenWidth - 1 - x, kScreenHeight - 1);
}

void BM_DrawLine(benchmark::State& state) {
  Rig rig(state);
  int colour = 1;
  const auto fan = [&](int) {
    drawFan([&](int x1, int y1, int x2, int y2) { rig.screen.drawLine(x1, y1, x2, y2, colour); });
    colour = colour % 3 + 1;
  };
  for (auto _ : state) fan(0);
  std::int64_t pixels = 0;
  drawFan([&](int x1, int, int x2, int) {
    pixels += std::max(std::abs(x2 - x1), kScreenHeight - 1) + 1;
  });
  // The same fan drawn by the plain loop, the bound of any line drawing.
  std::vector<std::uint8_t> plain(kScreenWidth * kScreenHeight);
  const auto plainFan = [&](int i) {
    drawFan([&](int x1, int y1, int x2, int y2) {
      bench::plainLine(plain.data(), x1, y1, x2, y2, static_cast<std::uint8_t>(i & 3));
    });
    benchmark::ClobberMemory();
  };
  state.SetItemsProcessed(pixels * state.iterations());
  reportRatio(state, bench::interleaved(fan, 200, plainFan, 200), static_cast<double>(pixels),
              "plain_ns_per_pixel");
}
BENCHMARK(BM_DrawLine)->Arg(0)->Arg(1)->ArgName("null_host");

void BM_FloodFillWholeScreen(benchmark::State& state) {
  Rig rig(state);
  int paint = 1;
  // Alternating colours, so every fill repaints all 64000 pixels.
  const auto fill = [&](int) {
    rig.screen.floodFill(160, 100, paint, 3);
    paint = 3 - paint;
  };
  for (auto _ : state) fill(0);
  constexpr int kPixels = kScreenWidth * kScreenHeight;
  state.SetItemsProcessed(kPixels * state.iterations());
  reportRatio(state, bench::interleaved(fill, 200, bench::Memset(kPixels), 200), kPixels,
              "memset_ns_per_pixel");
}
BENCHMARK(BM_FloodFillWholeScreen)->Arg(0)->Arg(1)->ArgName("null_host");

void BM_FloodFillComb(benchmark::State& state) {
  Rig rig(state);
  // One-pixel corridors hanging from a spine along the top: a maze-shaped
  // fill, the most spans pending at once.
  std::int64_t corridor = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool open = y == 0 || x % 2 == 0;
      rig.picture.pixels[y * kScreenWidth + x] = open ? 0 : 3;
      corridor += open;
    }
  }
  int paint = 1;
  const auto fill = [&](int) {
    rig.screen.floodFill(0, 0, paint, 3);
    paint = 3 - paint;
  };
  for (auto _ : state) fill(0);
  state.SetItemsProcessed(corridor * state.iterations());
  reportRatio(state,
              bench::interleaved(fill, 20, bench::Memset(static_cast<std::size_t>(corridor)), 200),
              static_cast<double>(corridor), "memset_ns_per_pixel");
  state.counters["spans_pending_max"] = static_cast<double>(rig.screen.fillHighWater());
}
BENCHMARK(BM_FloodFillComb)->Arg(0)->Arg(1)->ArgName("null_host");

void BM_PrintText(benchmark::State& state) {
  Rig rig(state);
  const std::string line = "generating the maze: 1234 passages to go";  // 39 + line end
  const bool scroll = state.range(1) != 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!scroll) rig.screen.moveTextCursor(10, 1);
    rig.screen.printText(line.substr(0, 39), true);
  }
  const double nanos =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const auto characters = static_cast<double>(39 * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(characters));
  state.counters["ns_per_character"] = nanos / characters;
}
BENCHMARK(BM_PrintText)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"null_host", "scroll"});

}  // namespace
}  // namespace orbiline

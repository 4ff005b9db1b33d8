// orbiline-pace: measures, in virtual seconds on the headless host, how long
// each visible effect lasts at the default pace and whether it can be seen in
// the frames a display would show.  It prints one table row per effect with
// its target and exits non-zero when an effect misses its target, so a change
// of the cost constants can be checked at once.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "maze/maze_generator.h"
#include "platform/font.h"
#include "platform/virtual_pc.h"
#include "render/finale_animation.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"
#include "shell/mode_sequencer.h"
#include "solve/auto_solver.h"
#include "solve/play_session.h"

namespace orbiline {
namespace {

constexpr double kNanos = 1e9;

double seconds(std::int64_t nanos) { return static_cast<double>(nanos) / kNanos; }

struct Row {
  std::string what;
  std::string target;
  std::string measured;
  bool met;
};

// The largest maze on one headless PC, drawn step by step as a solving mode
// draws it, with every shown frame handed to `watch`.
struct Stage {
  explicit Stage(const std::string& keys = "") : host(options(), parseKeyScript(keys)) {
    host.watch(frames);
    frames.call = [this](const Picture& picture, std::int64_t at) {
      if (watch) watch(picture, at);
    };
    pc.numbers.seedRandom(7);
    pc.screen.enterGraphicsMode();
    pc.screen.setColours(0, 1);
    pc.screen.clearScreen();
  }

  static HeadlessHost::Options options() {
    HeadlessHost::Options o;
    o.idleSeconds = 1e6;
    o.limitSeconds = 1e6;
    return o;
  }

  void generate() {
    generateMaze(shape, grid, pc.numbers, pc.screen);
    openGoal(shape, grid);
    computeCorners(shape, angles, corners, pc.screen);
  }

  HeadlessHost host;
  FrameFunction frames;
  VirtualPc pc{host};
  MazeShape shape{60, 17, 30};
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  Cell current;
  PositionStack stack;
  PathList path;
  MazeRenderer renderer{pc.screen, shape, grid, corners};
  std::function<void(const Picture&, std::int64_t)> watch;
};

Row startToMenu() {
  HeadlessHost::Options o;
  o.idleSeconds = 0;  // ends at the first look for a key: the menu prompt
  HeadlessHost host(o);
  Program program(host);
  program.run();
  const double t = program.pc().clock.seconds();
  return {"start to the menu prompt", "<= 0.3 s", std::to_string(t) + " s", t <= 0.3};
}

Row countdown() {
  Stage stage;
  std::vector<std::string> shown;
  stage.watch = [&](const Picture&, std::int64_t) {
    const std::string row = stage.pc.screen.textRow(25);
    if (shown.empty() || shown.back() != row) shown.push_back(row);
  };
  const std::int64_t t0 = stage.pc.clock.now();
  generateMaze(stage.shape, stage.grid, stage.pc.numbers, stage.pc.screen);
  const double t = seconds(stage.pc.clock.now() - t0);
  return {"countdown of the largest maze (61 x 18), 1097 to 0", "2 - 5 s",
          std::to_string(t) + " s, " + std::to_string(shown.size()) + " counts shown",
          t >= 2 && t <= 5};
}

Row drawNewMaze() {
  Stage stage;
  stage.generate();
  int changed = 0;
  std::uint64_t last = 0;
  stage.watch = [&](const Picture& picture, std::int64_t) {
    changed += picture.version != last;
    last = picture.version;
  };
  const std::int64_t t0 = stage.pc.clock.now();
  stage.renderer.drawNewMaze();
  const double t = seconds(stage.pc.clock.now() - t0);
  return {"drawNewMaze of the largest maze", "1 - 3 s, over >= 30 frames",
          std::to_string(t) + " s, " + std::to_string(changed) + " frames",
          t >= 1 && t <= 3 && changed >= 30};
}

// The cells the search takes from its stack, in the solver's own order,
// followed here independently of it.
int cellsVisited(const MazeShape& shape, const PassageGrid& grid) {
  struct Frame {
    Cell cell;
    Direction back;
  };
  std::vector<Frame> waiting;
  Frame at{cellAt(0, 0), Outward};
  int visited = 0;
  while (!(at.cell.level == shape.maxLevel && at.cell.vertex == shape.goalVertex)) {
    for (int turn = 1; turn <= 3; ++turn) {
      const auto d = static_cast<Direction>((at.back + turn) & 3);
      if (isOpen(grid, at.cell, d)) waiting.push_back({neighbour(shape, at.cell, d), opposite(d)});
    }
    at = waiting.back();
    waiting.pop_back();
    ++visited;
  }
  return visited;
}

Row solver() {
  Stage stage;
  stage.generate();
  stage.renderer.drawNewMaze();
  const int visited = cellsVisited(stage.shape, stage.grid);
  int framesSearching = 0;
  stage.watch = [&](const Picture&, std::int64_t) {
    framesSearching += stage.pc.screen.textRow(1).starts_with("solving");
  };
  stage.pc.keys.push("x");  // typed ahead: the final wait ends at once
  const std::int64_t t0 = stage.pc.clock.now();
  AutoSolver(stage.renderer, stage.pc.keyboard, stage.stack, stage.path, stage.current)
      .runAutoSolver();
  const double t = seconds(stage.pc.clock.now() - t0);
  return {"automatic solver on the largest maze",
          "a frame for every visited cell; search and route <= 60 s",
          std::to_string(t) + " s, " + std::to_string(visited) + " cells visited in " +
              std::to_string(framesSearching) + " frames",
          t <= 60 && framesSearching >= visited};
}

Row finale() {
  Stage stage;
  stage.generate();
  stage.renderer.drawNewMaze();
  // Frames in which each of the four fills is seen part done: the count of
  // its colour strictly between where it started and where it ends.
  struct Sample {
    int palette;
    int colour1;
    int colour2;
  };
  std::vector<Sample> samples;
  bool mosaic = false;
  stage.watch = [&](const Picture& picture, std::int64_t) {
    if (picture.palette == 1) mosaic = true;  // the second flash has begun
    if (mosaic && picture.palette == 0) return;
    Sample s{picture.palette, 0, 0};
    for (auto p : picture.pixels) s.colour1 += p == 1, s.colour2 += p == 2;
    samples.push_back(s);
  };
  stage.pc.screen.setColours(0, 0);
  const std::int64_t t0 = stage.pc.clock.now();
  runFinale(stage.renderer);
  const double t = seconds(stage.pc.clock.now() - t0);
  int peak1 = 0, peak2 = 0;
  for (const Sample& s : samples)
    peak1 = std::max(peak1, s.colour1), peak2 = std::max(peak2, s.colour2);
  int spreading[4] = {0, 0, 0, 0};
  bool pastPeak1 = false, pastPeak2 = false;
  for (const Sample& s : samples) {
    if (s.palette == 0) {
      if (s.colour1 == peak1) pastPeak1 = true;
      if (s.colour1 > 0 && s.colour1 < peak1) ++spreading[pastPeak1 ? 1 : 0];
    } else {
      if (s.colour2 == peak2) pastPeak2 = true;
      if (s.colour2 > 0 && s.colour2 < peak2) ++spreading[pastPeak2 ? 3 : 2];
    }
  }
  bool each = true;
  std::string fills;
  for (int n : spreading) {
    each = each && n >= 8;
    if (!fills.empty()) fills += '/';
    fills += std::to_string(n);
  }
  return {"finale of the largest maze", "each fill over >= 8 frames; 4 - 20 s",
          std::to_string(t) + " s, fills over " + fills + " frames", each && t >= 4 && t <= 20};
}

// The pixels of the outer side of the start cell, which is always a wall.
std::vector<int> startCellOuterSide(const Stage& stage) {
  HeadlessHost host;
  VirtualPc scratch(host);
  scratch.screen.enterGraphicsMode();
  const auto& x = stage.corners.cornerX;
  const auto& y = stage.corners.cornerY;
  scratch.screen.drawLine(x[0][0], y[0][0], x[0][1], y[0][1], 3);
  std::vector<int> pixels;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (scratch.picture.pixels[i] == 3) pixels.push_back(i);
  }
  // The two corners are shared with the neighbours' sides.
  pixels.erase(pixels.begin());
  pixels.pop_back();
  return pixels;
}

// A pause in a key script counts from the start of the run: a key typed
// `after` seconds into whatever begins now.
std::string pauseFromNow(const Stage& stage, double after) {
  return "{pause:" + std::to_string(stage.pc.clock.seconds() + after) + "}";
}

Row blink() {
  Stage stage;
  stage.generate();
  stage.renderer.drawNewMaze();
  const std::int64_t t0 = stage.pc.clock.now();
  stage.host.type(pauseFromNow(stage, 3) + "{Esc}");
  const std::vector<int> side = startCellOuterSide(stage);
  std::vector<std::pair<std::int64_t, bool>> lit;
  stage.watch = [&](const Picture& picture, std::int64_t at) {
    int three = 0;
    for (int i : side) three += picture.pixels[i] == 3;
    const bool on = three * 2 > static_cast<int>(side.size());
    if (lit.empty() || lit.back().second != on) lit.emplace_back(at - t0, on);
  };
  PlayTally tally;
  PlaySession(stage.renderer, stage.pc.keyboard, stage.stack, stage.current, tally)
      .runPlaySession();
  // Changes of the wall between 0.5 s and 2.5 s into play.
  int changes = 0;
  for (const auto& [at, on] : lit) changes += at > 500'000'000 && at <= 2'500'000'000;
  const double perSecond = changes / 2.0 / 2.0;  // two changes make one blink
  return {"play: the standing cursor's walls", "alternate 2 - 10 times a second",
          std::to_string(perSecond) + " blinks a second", perSecond >= 2 && perSecond <= 10};
}

Row move() {
  Stage stage;
  stage.generate();
  stage.renderer.drawNewMaze();
  // The key that leads out of the start cell through its first open side.
  Direction d = Clockwise;
  for (Direction side : {Clockwise, Inward, Counterclockwise}) {
    if (isOpen(stage.grid, Cell{0, 0}, side)) {
      d = side;
      break;
    }
  }
  const std::string key = d == Clockwise ? "{Right}" : d == Inward ? "{Down}" : "{Left}";
  const std::int64_t keyAt = stage.pc.clock.now() + 1'000'000'000;
  stage.host.type(pauseFromNow(stage, 1) + key + pauseFromNow(stage, 2) + "{Esc}");
  const Cell target = neighbour(stage.shape, Cell{0, 0}, d);
  const int cx = cellCentreX(stage.corners, target);
  const int cy = cellCentreY(stage.corners, target);
  std::int64_t shownAt = -1;
  stage.watch = [&](const Picture& picture, std::int64_t at) {
    if (shownAt < 0 && at >= keyAt && picture.at(cx, cy) == 2) shownAt = at;
  };
  PlayTally tally;
  PlaySession(stage.renderer, stage.pc.keyboard, stage.stack, stage.current, tally)
      .runPlaySession();
  const double t = shownAt < 0 ? 99 : seconds(shownAt - keyAt);
  return {"play: a move", "the cursor shown in its new cell <= 0.15 s after the key",
          std::to_string(t) + " s", t <= 0.15};
}

Row typing() {
  HeadlessHost::Options o;
  o.idleSeconds = 0.5;
  HeadlessHost host(o, parseKeyScript("{pause:0.5}7"));
  std::int64_t typedAt = -1;
  std::int64_t shownAt = -1;
  const Glyph& seven = glyphFor('7');
  Program program(host);
  FrameFunction shown;
  host.watch(shown);
  shown.call = [&](const Picture& picture, std::int64_t at) {
    if (typedAt < 0 && host.pendingSteps() == 0) typedAt = host.lastKeyTime();
    if (typedAt < 0 || shownAt >= 0) return;
    // The answer's first character stands in row 25, column 20.
    bool same = true;
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const bool ink = (seven[r] >> (7 - c)) & 1;
        same = same && (picture.at(19 * 8 + c, 24 * 8 + r) == (ink ? 3 : 0));
      }
    }
    if (same) shownAt = at;
  };
  program.run();
  const double frames = shownAt < 0 ? 99 : (shownAt - typedAt) * 60.0 / kNanos;
  return {"typing", "each typed character shown in the next frame",
          "shown " + std::to_string(frames) + " frames after the key", frames <= 1.0};
}

}  // namespace
}  // namespace orbiline

int main() {
  using namespace orbiline;
  const std::vector<Row> rows{startToMenu(), countdown(), drawNewMaze(), solver(),
                              finale(),      blink(),     move(),        typing()};
  bool all = true;
  std::printf("| what | target | measured | met |\n|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s |\n", r.what.c_str(), r.target.c_str(), r.measured.c_str(),
                r.met ? "yes" : "NO");
    all = all && r.met;
  }
  return all ? 0 : 1;
}

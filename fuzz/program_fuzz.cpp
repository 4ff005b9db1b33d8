// Runs the whole program on the headless host, fed an arbitrary key stream
// from the menu onward, and checks what must hold whatever is typed:
// - nothing crashes, and the sanitizers see no fault;
// - no hang: once a key is due (typed, or at the end of its pause) the
//   program takes one within kMostWork of virtual time, never running into
//   the host's time limit;
// - whenever the program looks at the keyboard, the maze in the grid (once
//   there is one) is a perfect maze, its goal opened exactly when a solving
//   mode made it: the generator never polls, so every maze is seen finished,
//   and nothing after it may spoil it;
// - the program always finds its way back to the menu: after the keys comes
//   a fixed way out (see below) that must quit the program from wherever
//   the keys left it, so a run ends by quitting, a break or a closed window,
//   unless it has used up its virtual time (kMostTime) first;
// - the run hands the host back its text screen.
//
// Input: printable bytes and control bytes are the keys themselves (digits,
// letters, Enter 13, Esc 27, Backspace 8, Ctrl-C 3); bytes from 128 up pick the
// arrows (most of them), the other keys without a code, pauses of several
// lengths, and the closing of the window (see keyFor).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/keyboard.h"
#include "platform/random_source.h"
#include "shell/mode_sequencer.h"
#include "support/maze_invariants.h"

namespace {

using orbiline::EndReason;
using orbiline::ScriptStep;
namespace keys = orbiline::keys;

// The longest the program may work without taking a key that is due, in
// virtual seconds.  The longest stretch is the automatic solver on the
// largest maze: generation, corners, drawing, the search cell by cell and the
// route take 17 to 19 virtual seconds for 61 vertices and 18 levels (one maze
// of the random show takes about 5 on average).  Two minutes is six times
// the longest, room for a dearer calibration of the costs, and can only mean
// a loop that has stopped asking for keys.
constexpr double kMostWork = 120.0;
// Once the keys run out the run ends at the first poll this long after.
constexpr double kIdle = 0.05;
// The most virtual time one input may run, in seconds.  A thousand bytes of
// the longest pauses, or of the random show, would run for hours of virtual
// time and several seconds of the fuzzer's, which it reports as a slow unit;
// ten minutes is five times kMostWork, so a hang is still seen as one, and
// reaches everything a longer run does.
constexpr double kMostTime = 600.0;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "program fuzz: %s\n", what.c_str());
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

ScriptStep key(std::string_view k) { return {ScriptStep::Kind::Key, std::string(k), 0.0}; }
ScriptStep pause(double seconds) { return {ScriptStep::Kind::Pause, {}, seconds}; }

ScriptStep keyFor(std::uint8_t byte) {
  if (byte < 0x80) return key(std::string(1, static_cast<char>(byte)));
  const int index = byte - 0x80;
  static constexpr std::array<std::string_view, 4> kArrows = {keys::kUp, keys::kRight, keys::kDown,
                                                              keys::kLeft};
  if (index < 48) return key(kArrows[index % 4]);
  switch (index) {
    case 48:
      return pause(0.05);
    case 49:
      return pause(0.5);
    case 50:
      return pause(5);
    case 51:
      return pause(12);
    case 52:
      return {ScriptStep::Kind::Close, {}, 0.0};
    case 53:
      return key(keys::kHome);
    case 54:
      return key(keys::kEnd);
    case 55:
      return key(keys::kDel);
    case 56:
      return key(keys::kIns);
    case 57:
      return key(keys::kPgUp);
    case 58:
      return key(keys::kPgDn);
    default:
      break;
  }
  if (index < 69) return key(keys::kFunctionKeys[index - 59]);  // F1-F10
  // An unknown scan code, or a lone byte beyond ASCII.
  if (byte % 2 == 0) return key(keys::extended(byte));
  return key(std::string(1, static_cast<char>(byte)));
}

// The program's own generator, with a look at every draw: the draws are where
// a maze is made, so the last one tells which mode made the maze in the grid.
class WatchedRandom final : public orbiline::RandomSource {
 public:
  void seed(int n) override { inner_.seed(n); }
  std::function<void()> onDraw;

 private:
  float next() override {
    if (onDraw) onDraw();
    return inner_.draw();
  }
  orbiline::SeededRandom inner_;
};

// The headless host, with the checks made where the program meets it.
class WatchingHost final : public orbiline::Host {
 public:
  WatchingHost(orbiline::HeadlessHost::Options options, std::vector<ScriptStep> script)
      : script_(script), inner_(options, std::move(script)) {
    dueBy_ = deadlineFrom(0);
  }

  // Called when the program looks at an empty keyboard.
  std::function<void()> onPoll;

  bool hasColourScreen() override { return inner_.hasColourScreen(); }
  void enterGraphics() override { inner_.enterGraphics(); }
  void leaveGraphics() override { inner_.leaveGraphics(); }
  void writeTerminal(std::string_view text) override { inner_.writeTerminal(text); }
  std::optional<EndReason> frame(const orbiline::Picture& picture, std::int64_t virtualNanos,
                                 orbiline::KeyQueue& keys) override {
    if (virtualNanos > dueBy_) fail("no key taken for too long: the program hangs");
    return inner_.frame(picture, virtualNanos, keys);
  }
  std::optional<EndReason> idlePoll(std::int64_t virtualNanos, orbiline::KeyQueue& keys) override {
    if (onPoll) onPoll();
    const std::size_t pending = inner_.pendingSteps();
    const std::optional<EndReason> reason = inner_.idlePoll(virtualNanos, keys);
    if (inner_.pendingSteps() != pending && !keys.empty()) dueBy_ = deadlineFrom(virtualNanos);
    return reason;
  }
  void startTone(double hz, double seconds, std::int64_t virtualNanos) override {
    inner_.startTone(hz, seconds, virtualNanos);
  }
  void stopTone(std::int64_t virtualNanos) override { inner_.stopTone(virtualNanos); }
  int clockSeconds() override { return inner_.clockSeconds(); }

  bool inGraphics() const { return inner_.inGraphics(); }
  std::size_t pendingSteps() const { return inner_.pendingSteps(); }

 private:
  // The next key is due after the pauses that stand before it (or, with the
  // script used up, after the idle time); the program must take it, or end,
  // within kMostWork after that.
  std::int64_t deadlineFrom(std::int64_t now) const {
    double wait = 0;
    std::size_t i = script_.size() - inner_.pendingSteps();
    for (; i < script_.size() && script_[i].kind == ScriptStep::Kind::Pause; ++i) {
      wait += script_[i].seconds;
    }
    if (i == script_.size()) wait += kIdle;
    return now + static_cast<std::int64_t>((wait + kMostWork) * 1e9);
  }

  std::vector<ScriptStep> script_;
  orbiline::HeadlessHost inner_;
  std::int64_t dueBy_ = 0;
};

// The last maze checked, so that a maze is looked at once, not at every poll.
struct Seen {
  orbiline::MazeShape shape;
  orbiline::PassageGrid grid;
  bool goalOpened = false;
  bool any = false;
};

bool sameMaze(const Seen& seen, const orbiline::MazeShape& shape, const orbiline::PassageGrid& grid,
              bool goalOpened) {
  return seen.any && seen.goalOpened == goalOpened && seen.shape.maxVertex == shape.maxVertex &&
         seen.shape.maxLevel == shape.maxLevel && seen.shape.goalVertex == shape.goalVertex &&
         std::memcmp(&seen.grid, &grid, sizeof grid) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptStep> script;
  double pauses = 0;
  std::size_t keyCount = 0;
  for (std::size_t i = 0; i < size; ++i) {
    script.push_back(keyFor(data[i]));
    if (script.back().kind == ScriptStep::Kind::Pause) pauses += script.back().seconds;
    if (script.back().kind == ScriptStep::Kind::Key) ++keyCount;
  }
  // Then the way out, which must work from wherever the keys left the
  // program: Esc leaves play, erases an answer being typed, or is the key a
  // wait or the random show takes; "2" at the menu is refused as a count,
  // and the counts 3 and 2 are taken (the level question takes "2" at once).
  // Whatever mode that starts, Esc or the next key ends it, a second Esc
  // erases whatever reached the menu's answer, and "0" quits.
  for (const char* k : {"\x1b", "2", "\r", "3", "\r", "2", "\r", "\x1b", "\x1b", "0", "\r"}) {
    script.push_back(key(k));
    ++keyCount;
  }

  orbiline::HeadlessHost::Options options;
  options.second = size > 0 ? data[0] % 60 : 0;
  options.idleSeconds = kIdle;
  // Never reached by a program that takes its keys: every key may be due at
  // most after the pauses before it, and taken at most kMostWork later.  The
  // hang check in frame() fires first; this is the backstop.
  const double backstop = 10 + pauses + kIdle + kMostWork * static_cast<double>(keyCount + 1);
  // A run that would outlast kMostTime ends there instead, and is not a hang.
  const bool timeBound = backstop > kMostTime;
  options.limitSeconds = timeBound ? kMostTime : backstop;
  WatchingHost host(options, script);

  WatchedRandom random;
  orbiline::Program program(host, &random);
  const orbiline::ProgramState& state = program.state();
  // The mode that made the maze in the grid: the menu choice at its draws.
  int madeBy = -1;
  random.onDraw = [&] { madeBy = state.menu.menuChoice; };

  Seen seen;
  int mazesChecked = 0;
  // A new maze means new draws; between them the grid is compared with the
  // one checked every so many polls, which is enough to see it spoilt and
  // keeps the look from costing more than the program's own work.
  std::uint64_t drawsSeen = 0;
  int pollsSince = 0;
  host.onPoll = [&] {
    if (madeBy < 0) return;
    if (random.draws() == drawsSeen && ++pollsSince < 32) return;
    drawsSeen = random.draws();
    pollsSince = 0;
    const bool goalOpened = madeBy == 1 || madeBy == 2;
    if (sameMaze(seen, state.shape, state.grid, goalOpened)) return;
    const std::string faults = orbiline::mazeFaults(state.shape, state.grid, goalOpened);
    if (!faults.empty()) fail(faults);
    seen.shape = state.shape;
    seen.grid = state.grid;
    seen.goalOpened = goalOpened;
    seen.any = true;
    ++mazesChecked;
  };

  const int status = program.run();
  const EndReason reason = program.endReason();
  // For reading a reproduction: how the run went.
  static const bool trace = std::getenv("PROGRAM_FUZZ_TRACE") != nullptr;
  if (trace) {
    std::fprintf(stderr, "end %s after %.2f virtual s, %d mazes checked, %zu steps unused\n",
                 orbiline::endReasonName(reason), program.pc().clock.seconds(), mazesChecked,
                 host.pendingSteps());
  }
  if (reason == EndReason::Limit && timeBound) {
    check(program.pc().clock.seconds() < kMostTime + 1, "the run went on past its virtual time");
    return 0;
  }
  check(reason == EndReason::Quit || reason == EndReason::Break || reason == EndReason::Closed,
        reason == EndReason::Idle
            ? "the way out did not lead back to the menu and out of the program"
            : "the run ended other than by quitting, a break or closing");
  check(status == 0, "a run with a colour screen ended with a failure status");
  check(!host.inGraphics(), "the run did not give the host its text screen back");
  check(!program.pc().screen.inGraphicsMode() || reason != EndReason::Quit,
        "quitting left the graphics screen");
  return 0;
}

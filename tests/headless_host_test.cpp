/*
 * Checks the host that runs the program with no window: it types keys from a script, notes tones,
 * frames and terminal text, and ends the run on idleness, a time limit or a close step. The first
 * tests call the host directly with invented times in nanoseconds, so a boundary can be hit to the
 * nanosecond. The HeadlessHostOnAPc tests put it under a VirtualPc instead, where time moves as
 * the clock is charged and the end of a run arrives as a thrown RunEnded. In both, keys travel
 * from the script into a KeyQueue when an empty queue is polled, and from there to whoever pops
 * them.
 */
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/costs.h"
#include "platform/virtual_pc.h"

namespace orbiline {
namespace {

constexpr std::int64_t kSecond = costs::kNanosPerSecond;
constexpr std::int64_t ms(double m) { return static_cast<std::int64_t>(m * 1'000'000); }

// The defaults, one second idle and 900 seconds in all, lie far enough apart that a test which
// sets neither cannot run into the limit by accident.
HeadlessHost::Options options(double idle = 1.0, double limit = 900) {
  HeadlessHost::Options o;
  o.idleSeconds = idle;
  o.limitSeconds = limit;
  return o;
}

// Polls the host the way the keyboard does when its queue is empty and takes
// the key it typed, if any.
struct Poller {
  HeadlessHost& host;
  KeyQueue keys;
  // Overwritten by each poll that reaches the host, so it tells how the latest one went and does
  // not remember an earlier end.
  std::optional<EndReason> end;

  std::string pollAt(std::int64_t nanos) {
    // Asks the host only when the queue is empty, and the pop below takes the typed key at once.
    // That is what counts as the program taking a key.
    if (keys.empty()) end = host.idlePoll(nanos, keys);
    return keys.pop().value_or("");
  }
};

TEST(HeadlessHost, TypesOneKeyPerPollOfAnEmptyQueue) {
  HeadlessHost host(options(), parseKeyScript("ab{Enter}"));
  KeyQueue keys;
  EXPECT_EQ(host.idlePoll(0, keys), std::nullopt);
  EXPECT_EQ(keys.size(), 1u);
  // The program has not taken "a" yet: a poll now must not queue "b" behind it.
  EXPECT_EQ(host.idlePoll(ms(1), keys), std::nullopt);
  // Still one key: the host leaves its script alone while the queue holds something.
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.pop(), "a");
  // "b" and Enter remain. A step leaves the script when it is typed, not when the program pops it.
  EXPECT_EQ(host.pendingSteps(), 2u);

  Poller p{host, {}, {}};
  EXPECT_EQ(p.pollAt(ms(2)), "b");
  EXPECT_EQ(p.pollAt(ms(3)), "\r");
  EXPECT_EQ(host.lastKeyTime(), ms(3));
  EXPECT_EQ(host.pendingSteps(), 0u);
  // The script is used up, but 1 ms after the last key the idle second has not passed, so the poll
  // gives neither a key nor an end.
  EXPECT_EQ(p.pollAt(ms(4)), "");
  EXPECT_EQ(p.end, std::nullopt);
}

TEST(HeadlessHost, APauseDelaysTheNextKeyFromWhenThePreviousWasTaken) {
  // "x" is taken at 1 s, so "y" is due at 1 + 1.5 = 2.5 s. The two half-second pauses then count
  // from 2.5 s and make "z" due at 3.5 s, which is kSecond + ms(2500) below.
  HeadlessHost host(options(), parseKeyScript("x{pause:1.5}y{pause:0.5}{pause:0.5}z"));
  Poller p{host, {}, {}};
  EXPECT_EQ(p.pollAt(kSecond), "x");
  EXPECT_EQ(p.pollAt(kSecond + ms(1499)), "");
  EXPECT_EQ(p.pollAt(kSecond + ms(1500)), "y");
  // Two pauses add up.
  EXPECT_EQ(p.pollAt(kSecond + ms(2400)), "");
  EXPECT_EQ(p.pollAt(kSecond + ms(2499)), "");
  EXPECT_EQ(p.pollAt(kSecond + ms(2500)), "z");
  EXPECT_EQ(p.end, std::nullopt);

  // A pause already passed while the program was busy holds nothing up.
  HeadlessHost busy(options(), parseKeyScript("x{pause:1}y"));
  Poller q{busy, {}, {}};
  EXPECT_EQ(q.pollAt(0), "x");
  // The pause ran from 0 to 1 s. If it started only at the poll that meets it, "y" would not come
  // before 6 s.
  EXPECT_EQ(q.pollAt(5 * kSecond), "y");
}

TEST(HeadlessHost, EndsAtTheFirstEmptyPollAfterTheIdleTime) {
  {
    HeadlessHost host(options(1.0), parseKeyScript("k"));
    Poller p{host, {}, {}};
    EXPECT_EQ(p.pollAt(2 * kSecond), "k");
    EXPECT_EQ(p.pollAt(3 * kSecond - 1), "");
    // The last key was typed at 2 s, so the idle second is over at exactly 3 s. One nanosecond
    // earlier the run must go on; at 3 s sharp it ends.
    EXPECT_EQ(p.end, std::nullopt);
    EXPECT_EQ(p.pollAt(3 * kSecond), "");
    EXPECT_EQ(p.end, EndReason::Idle);
  }
  {
    // An empty script counts from the start.
    HeadlessHost host(options(0.5));
    Poller p{host, {}, {}};
    p.pollAt(ms(499));
    EXPECT_EQ(p.end, std::nullopt);
    p.pollAt(ms(500));
    EXPECT_EQ(p.end, EndReason::Idle);
  }
  {
    // Idle 0 stops at the very next poll after the last key.
    HeadlessHost host(options(0.0), parseKeyScript("ab"));
    Poller p{host, {}, {}};
    EXPECT_EQ(p.pollAt(ms(10)), "a");
    EXPECT_EQ(p.pollAt(ms(11)), "b");
    // Even with no idle time allowed, the poll that hands over the last key does not end the run,
    // or that key would be lost.
    EXPECT_EQ(p.end, std::nullopt);
    p.pollAt(ms(12));
    EXPECT_EQ(p.end, EndReason::Idle);
  }
  {
    // A pause that closes the script keeps the run going until it has passed.
    HeadlessHost host(options(1.0), parseKeyScript("k{pause:10}"));
    Poller p{host, {}, {}};
    EXPECT_EQ(p.pollAt(0), "k");
    // The pause is over at 10 s and the idle second counts from there, not from "k" at 0, so the
    // end comes at 11 s.
    p.pollAt(10 * kSecond);
    EXPECT_EQ(p.end, std::nullopt);
    p.pollAt(11 * kSecond - 1);
    EXPECT_EQ(p.end, std::nullopt);
    p.pollAt(11 * kSecond);
    EXPECT_EQ(p.end, EndReason::Idle);
  }
}

TEST(HeadlessHost, EndsAtTheLimitInAFrameOrAPoll) {
  // The idle time of 1000 s keeps idleness out of the way: an end at 2 s can come only from the
  // limit.
  HeadlessHost host(options(1000, 2.0), parseKeyScript("abc"));
  Picture picture;
  KeyQueue keys;
  EXPECT_EQ(host.frame(picture, 2 * kSecond - 1, keys), std::nullopt);
  EXPECT_EQ(host.frame(picture, 2 * kSecond, keys), EndReason::Limit);
  // The limit wins over keys still waiting in the script.
  EXPECT_EQ(host.idlePoll(2 * kSecond, keys), EndReason::Limit);
  EXPECT_TRUE(keys.empty());
  // The poll that reported the limit took nothing out of the script.
  EXPECT_EQ(host.pendingSteps(), 3u);
}

TEST(HeadlessHost, CloseEndsTheRunWhenItsTurnComes) {
  // The close step waits for the pause before it, like a key would: "a" is taken at 0, so the
  // close is due at 1 s. The "b" behind it is never typed.
  HeadlessHost host(options(), parseKeyScript("a{pause:1}{close}b"));
  Picture picture;
  Poller p{host, {}, {}};
  EXPECT_EQ(p.pollAt(0), "a");
  EXPECT_EQ(p.pollAt(ms(999)), "");
  EXPECT_EQ(p.end, std::nullopt);
  EXPECT_EQ(host.frame(picture, ms(999), p.keys), std::nullopt);
  EXPECT_EQ(p.pollAt(kSecond), "");
  EXPECT_EQ(p.end, EndReason::Closed);
  // Once closed, the next frame says so too.
  EXPECT_EQ(host.frame(picture, kSecond + 1, p.keys), EndReason::Closed);
}

TEST(HeadlessHost, TypeAppendsToTheScript) {
  // With an idle time of 0 the poll after the last key would end the run, so getting Esc there
  // shows that the added step counts as part of the script.
  HeadlessHost host(options(0.0), parseKeyScript("a"));
  host.type("{Esc}");
  Poller p{host, {}, {}};
  EXPECT_EQ(p.pollAt(0), "a");
  EXPECT_EQ(p.pollAt(1), "\x1b");
  EXPECT_THROW(host.type("{Nope}"), KeyScriptError);
}

TEST(HeadlessHost, RecordsTonesAndCutsTheSoundingOne) {
  HeadlessHost host;
  host.startTone(800, 0.25, kSecond);
  host.stopTone(kSecond + ms(100));  // cuts it to 0.1 s
  // This tone is over at 2.05 s, well before the stop at 3 s. Stopping may shorten a tone but must
  // not stretch it to the time of the stop.
  host.startTone(1000, 0.05, 2 * kSecond);
  host.stopTone(3 * kSecond);  // already over: unchanged
  host.startTone(500, 0.05, 4 * kSecond);
  host.stopTone(4 * kSecond);  // cut at its start: silent
  // The tone cut at its very start stays in the list with length 0, so the count tells how many
  // tones were started.
  ASSERT_EQ(host.tones().size(), 3u);
  EXPECT_DOUBLE_EQ(host.tones()[0].start, 1.0);
  EXPECT_DOUBLE_EQ(host.tones()[0].hz, 800);
  EXPECT_NEAR(host.tones()[0].seconds, 0.1, 1e-9);
  EXPECT_EQ(host.tones()[1], (HeadlessHost::Tone{2.0, 1000, 0.05}));
  EXPECT_DOUBLE_EQ(host.tones()[2].seconds, 0.0);
  // Cutting with no tone at all is harmless.
  HeadlessHost quiet;
  quiet.stopTone(0);
  EXPECT_TRUE(quiet.tones().empty());
}

TEST(HeadlessHost, CountsFramesAndHandsEachToOnFrame) {
  HeadlessHost::Options keeping;
  keeping.keepLastFrame = true;
  HeadlessHost host(keeping);
  HeadlessHost notKeeping;
  std::vector<std::int64_t> times;
  std::vector<std::uint8_t> firstPixels;
  FrameFunction onFrame;
  // Watching begins before the call is filled in, so the host has to refer to this very object;
  // with a copy the lists below would stay empty.
  host.watch(onFrame);
  onFrame.call = [&](const Picture& picture, std::int64_t nanos) {
    times.push_back(nanos);
    firstPixels.push_back(picture.pixels[0]);
  };
  Picture picture;
  KeyQueue keys;
  for (int i = 1; i <= 3; ++i) {
    // The same picture is reused with the frame's number in its first pixel, which shows whether a
    // kept frame is the last one.
    picture.pixels[0] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(host.frame(picture, i * kSecond / 60, keys), std::nullopt);
    EXPECT_EQ(notKeeping.frame(picture, i * kSecond / 60, keys), std::nullopt);
  }
  EXPECT_EQ(host.framesShown(), 3u);
  EXPECT_EQ(times, (std::vector<std::int64_t>{kSecond / 60, 2 * kSecond / 60, 3 * kSecond / 60}));
  EXPECT_EQ(firstPixels, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(host.lastFrame().pixels[0], 3);
  // Without keepLastFrame nothing is copied.
  EXPECT_EQ(notKeeping.framesShown(), 3u);
  EXPECT_EQ(notKeeping.lastFrame().pixels[0], 0);
}

TEST(HeadlessHost, ReportsTheScreenTheClockAndTheTerminal) {
  HeadlessHost::Options o;
  o.second = 37;
  o.colourScreen = false;
  HeadlessHost host(o);
  EXPECT_EQ(host.clockSeconds(), 37);
  EXPECT_FALSE(host.hasColourScreen());
  EXPECT_TRUE(HeadlessHost().hasColourScreen());
  host.enterGraphics();
  EXPECT_TRUE(host.inGraphics());
  host.leaveGraphics();
  EXPECT_FALSE(host.inGraphics());
  host.writeTerminal("one\n");
  host.writeTerminal("two\n");
  EXPECT_EQ(host.terminal(), "one\ntwo\n");
}

TEST(HeadlessHost, HugePausesAndLimitsMeanNeverRatherThanOverflow) {
  // Nanoseconds in 64 bits reach about 9.2e9 seconds, so 1e300 cannot be converted as it is, nor
  // may two such pauses wrap round when added. The poll at a million seconds must find no key due
  // and no end reached.
  HeadlessHost host(options(1e300, 1e300), parseKeyScript("a{pause:1e300}{pause:1e300}b"));
  Poller p{host, {}, {}};
  EXPECT_EQ(p.pollAt(0), "a");
  EXPECT_EQ(p.pollAt(1'000'000 * kSecond), "");
  EXPECT_EQ(p.end, std::nullopt);
}

// The same, through the keyboard of a whole virtual PC.
std::optional<EndReason> endOf(VirtualPc& pc, int maxPolls) {
  try {
    for (int i = 0; i < maxPolls; ++i) pc.keyboard.pollKey();
  } catch (const RunEnded& e) {
    return e.reason();
  }
  return std::nullopt;
}

TEST(HeadlessHostOnAPc, PollKeyTakesTheScriptOneKeyAtATimeThenIdles) {
  HeadlessHost host(options(0.5), parseKeyScript("a{Up}"));
  VirtualPc pc(host);
  EXPECT_EQ(pc.keyboard.pollKey(), "a");
  EXPECT_TRUE(pc.keys.empty());
  EXPECT_EQ(pc.keyboard.pollKey(), keys::kUp);
  // Read straight after the poll, before anything else is charged, so it must equal the time the
  // host noted for the key.
  const std::int64_t lastKey = pc.clock.now();
  EXPECT_EQ(host.lastKeyTime(), lastKey);
  EXPECT_EQ(pc.keyboard.pollKey(), "");
  EXPECT_EQ(endOf(pc, 10'000), EndReason::Idle);
  EXPECT_GE(pc.clock.now() - lastKey, kSecond / 2);
  // Time moves on by the cost of a poll, so the end may overshoot the idle half second, but by
  // less than one poll.
  EXPECT_LT(pc.clock.now() - lastKey, kSecond / 2 + costs::kPoll);
}

TEST(HeadlessHostOnAPc, APauseHoldsTheNextKeyBackWhileTheProgramPolls) {
  HeadlessHost host(options(), parseKeyScript("x{pause:0.25}y"));
  VirtualPc pc(host);
  EXPECT_EQ(pc.keyboard.pollKey(), "x");
  const std::int64_t first = pc.clock.now();
  std::string key;
  int polls = 0;
  for (; key.empty() && polls < 10'000; ++polls) key = pc.keyboard.pollKey();
  EXPECT_EQ(key, "y");
  EXPECT_GE(pc.clock.now() - first, kSecond / 4);
  EXPECT_LT(pc.clock.now() - first, kSecond / 4 + costs::kPoll);
  // Waiting has to pass in many small polls; a clock that jumped straight to the key's due time
  // would meet the two bounds above but not this one.
  EXPECT_GT(polls, 200);
}

TEST(HeadlessHostOnAPc, CtrlBreakCutsTheSoundingBeep) {
  HeadlessHost host(options(), parseKeyScript("{Ctrl-Break}"));
  VirtualPc pc(host);
  // Moves the clock off zero, so that a beep noted with a wrong start time cannot pass by chance.
  pc.clock.charge(kSecond);
  pc.screen.beep();
  ASSERT_EQ(host.tones().size(), 1u);
  const HeadlessHost::Tone beep = host.tones()[0];
  EXPECT_EQ(beep.hz, 800);
  EXPECT_NEAR(beep.start, pc.clock.seconds(), 1e-9);
  EXPECT_NEAR(beep.seconds, 4 / 18.2, 1e-9);
  EXPECT_EQ(pc.keyboard.pollKey(), keys::kCtrlC);
  ASSERT_EQ(host.tones().size(), 1u);
  // The beep would last 4 / 18.2, about 0.22 s. The break cuts it at the time of the poll, which
  // leaves just the time since its start.
  EXPECT_NEAR(host.tones()[0].seconds, pc.clock.seconds() - beep.start, 1e-9);
  EXPECT_LT(host.tones()[0].seconds, 0.01);
}

TEST(HeadlessHostOnAPc, SixtyFramesASecondEachShowingThePicture) {
  HeadlessHost::Options keeping;
  keeping.keepLastFrame = true;
  HeadlessHost host(keeping);
  VirtualPc pc(host);
  pc.picture.pixels[5] = 2;
  pc.clock.charge(kSecond);
  // Frame 60 falls exactly on the end of the charged second and is included.
  EXPECT_EQ(host.framesShown(), 60u);
  EXPECT_EQ(pc.clock.framesShown(), 60u);
  EXPECT_EQ(host.lastFrame().pixels, pc.picture.pixels);
}

TEST(HeadlessHostOnAPc, TheLimitEndsTheRunAtAFrame) {
  HeadlessHost host(options(1000, 0.5));
  VirtualPc pc(host);
  EXPECT_THROW(pc.clock.charge(kSecond), RunEnded);
  // The 30th frame is due at 30 / 60 = 0.5 s, which is the limit. It is counted as shown although
  // it ends the run, and the rest of the charged second is abandoned.
  EXPECT_EQ(host.framesShown(), 30u);
}

}  // namespace
}  // namespace orbiline

#include "hosts/common/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orbiline {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(FramePacer, FramesAreDueAtTheOriginPlusVirtualTime) {
  FramePacer pacer;
  EXPECT_EQ(pacer.deadline(5 * kMs, 1000 * kMs), 1000 * kMs);  // the first frame sets the origin
  EXPECT_EQ(pacer.deadline(21 * kMs, 1001 * kMs), 1016 * kMs);
  // Deadlines are absolute: a late frame does not push the later ones back.
  EXPECT_EQ(pacer.deadline(37 * kMs, 1030 * kMs), 1032 * kMs);
  // Up to the limit the program catches up (the deadline is past, no sleep).
  EXPECT_EQ(pacer.deadline(53 * kMs, 1048 * kMs + FramePacer::kMaxLag), 1048 * kMs);
}

TEST(FramePacer, AStallMovesTheOriginInsteadOfRacing) {
  FramePacer pacer;
  pacer.deadline(0, 0);
  const std::int64_t wake = 3000 * kMs;  // stopped for three seconds
  EXPECT_EQ(pacer.deadline(16 * kMs, wake), wake);
  EXPECT_EQ(pacer.deadline(32 * kMs, wake + kMs), wake + 16 * kMs);
}

TEST(FramePacer, SpeedDoublesAndHalvesBackToOneTimes) {
  FramePacer pacer;
  pacer.deadline(0, 0);
  pacer.slower();
  EXPECT_EQ(pacer.speed(), 1);
  pacer.faster();
  EXPECT_EQ(pacer.speed(), 2);
  // The change starts afresh from the next frame: no jump, no stall.
  EXPECT_EQ(pacer.deadline(100 * kMs, 90 * kMs), 90 * kMs);
  EXPECT_EQ(pacer.deadline(1100 * kMs, 91 * kMs), 590 * kMs);
  pacer.faster();
  EXPECT_EQ(pacer.speed(), 4);
  pacer.slower();
  pacer.slower();
  pacer.slower();
  EXPECT_EQ(pacer.speed(), 1);
  for (int i = 0; i < 20; ++i) pacer.faster();
  EXPECT_EQ(pacer.speed(), FramePacer::kMaxSpeed);
}

TEST(FramePacer, AKeyTypedWhileWaitingWakesTheProgramAtMostOneFrameEarly) {
  // The frame at virtual 100 ms is due at wall 100 ms (the origin is at 0).
  // A key cuts the wait short, but never below a frame before the deadline:
  // the program may not get more than a frame ahead of the wall clock.
  struct Case {
    int speed;
    std::int64_t now;  // when the program asks how long to sleep
    bool typed;
    std::int64_t sleep;
  };
  const std::int64_t frame = 1'000'000'000 / 60;
  const Case cases[] = {
      {1, 50 * kMs, false, 50 * kMs},
      {1, 90 * kMs, false, 10 * kMs},
      {1, 90 * kMs, true, 0},
      {1, 50 * kMs, true, 50 * kMs - frame},
      {1, 100 * kMs - frame - kMs / 2, true, 0},  // less than a millisecond is no sleep
      {1, 99 * kMs + kMs / 2, false, 0},
      {4, 90 * kMs, false, 10 * kMs},
      {4, 90 * kMs, true, 10 * kMs - frame / 4},
      {4, 96 * kMs, true, 0},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    for (int s = 1; s < c.speed; s *= 2) pacer.faster();
    pacer.deadline(0, 0);
    FramePacer::Wait wait = pacer.waitFor(100 * kMs * c.speed, 0);
    ASSERT_EQ(wait.due(), 100 * kMs);
    if (c.typed) wait.keyTyped();
    EXPECT_EQ(wait.sleepFrom(c.now), c.sleep)
        << "speed " << c.speed << ", at " << c.now << " ns, typed " << c.typed;
    // A second key changes nothing more.
    if (c.typed) {
      wait.keyTyped();
      EXPECT_EQ(wait.sleepFrom(c.now), c.sleep);
    }
  }
}

}  // namespace
}  // namespace orbiline

/*
 * Drives the virtual clock by hand and watches which frames it shows. Time moves only when a test
 * charges it, advances it or holds frames, and every sixtieth of a second crossed on the way hands
 * the current picture to the rig's frame callback. The tests pin down the rounding of those
 * boundaries, the times reported, and how a run ends when the host's limit is reached.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/costs.h"
#include "support/screen_rig.h"

namespace orbiline {
namespace {

using testing::ScreenRig;

TEST(VirtualClock, FrameBoundariesAreExactSixtiethsOfASecond) {
  EXPECT_EQ(VirtualClock::boundary(0), 0);
  EXPECT_EQ(VirtualClock::boundary(1), 16'666'666);
  // Each boundary is rounded down from its own exact value, not summed: twice 16'666'666 would
  // give 33'333'332.
  EXPECT_EQ(VirtualClock::boundary(2), 33'333'333);
  EXPECT_EQ(VirtualClock::boundary(3), 50'000'000);
  EXPECT_EQ(VirtualClock::boundary(60), 1'000'000'000);
  // No drift after a day of frames.
  EXPECT_EQ(VirtualClock::boundary(60ull * 86'400), 86'400 * costs::kNanosPerSecond);
}

TEST(VirtualClock, ShowsOneFrameForEveryBoundaryCrossedWithItsTime) {
  ScreenRig rig;
  std::vector<std::int64_t> times;
  rig.onFrame.call = [&](const Picture&, std::int64_t at) { times.push_back(at); };

  // One nanosecond short of the first boundary.
  rig.clock.charge(16'666'665);
  EXPECT_TRUE(times.empty());
  rig.clock.charge(1);  // lands exactly on the first boundary
  EXPECT_EQ(times, (std::vector<std::int64_t>{16'666'666}));

  // Ends at 56'666'666, short of the fourth boundary at 66'666'666. The callback gets the time of
  // each boundary, not the time at which the charge ends.
  rig.clock.charge(40'000'000);  // crosses two more at once
  EXPECT_EQ(times, (std::vector<std::int64_t>{16'666'666, 33'333'333, 50'000'000}));
  EXPECT_EQ(rig.clock.framesShown(), 3u);
  EXPECT_EQ(rig.host.framesShown(), 3u);
  EXPECT_EQ(rig.clock.now(), 56'666'666);
}

TEST(VirtualClock, AdvanceToNeverGoesBackAndNegativeChargesCountAsNone) {
  ScreenRig rig;
  rig.clock.advanceTo(100'000'000);
  EXPECT_EQ(rig.clock.now(), 100'000'000);
  EXPECT_EQ(rig.clock.framesShown(), 6u);
  rig.clock.advanceTo(50'000'000);
  rig.clock.charge(-5);
  EXPECT_EQ(rig.clock.now(), 100'000'000);
  EXPECT_DOUBLE_EQ(rig.clock.seconds(), 0.1);
}

TEST(VirtualClock, HoldFramesShowsThePictureAsItStandsThenLetsFramesPass) {
  ScreenRig rig;
  std::vector<std::uint8_t> shown;
  rig.onFrame.call = [&](const Picture& p, std::int64_t) { shown.push_back(p.at(0, 0)); };
  rig.clock.charge(5'000'000);
  rig.picture.pixels[0] = 2;
  // Holding one frame from 5 ms waits only for the rest of the current frame, not for a full
  // sixtieth.
  rig.clock.holdFrames(1);
  EXPECT_EQ(rig.clock.now(), VirtualClock::boundary(1));
  rig.picture.pixels[0] = 3;
  rig.clock.holdFrames(3);
  EXPECT_EQ(rig.clock.now(), VirtualClock::boundary(4));
  EXPECT_EQ(shown, (std::vector<std::uint8_t>{2, 3, 3, 3}));
  rig.clock.holdFrames(0);
  EXPECT_EQ(rig.clock.now(), VirtualClock::boundary(4));
}

TEST(VirtualClock, TheHostEndsTheRunAtAFrameBoundary) {
  HeadlessHost::Options options;
  options.limitSeconds = 0.05;
  ScreenRig rig(options);
  try {
    // A full second would cross sixty boundaries; the limit of 0.05 s is the third, where RunEnded
    // comes out of the charge.
    rig.clock.charge(costs::kNanosPerSecond);
    FAIL() << "the run went past its limit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.reason(), EndReason::Limit);
  }
  // The frame at 0.05 s was the last one the host saw.
  EXPECT_EQ(rig.host.framesShown(), 3u);
  // The clock has counted the last frame too, although the charge that showed it never returned.
  EXPECT_EQ(rig.clock.framesShown(), 3u);
}

}  // namespace
}  // namespace orbiline

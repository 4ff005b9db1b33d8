/*
 * Checks when speaker tones start, wait and end, using the tones the rig's headless host has
 * noted. No real time passes: the tests charge nanoseconds to the rig's clock, and a call that has
 * to wait moves that same clock, so times can be compared exactly.
 */
#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/costs.h"
#include "support/screen_rig.h"

namespace orbiline {
namespace {

using testing::ScreenRig;

constexpr double kTick = 1.0 / 18.2;
// 4 / 18.2 s is 219,780,219.78 ns, hence the 220 at the end.
constexpr std::int64_t kBeepNanos = 219'780'220;  // 4 ticks, rounded to the nanosecond

TEST(Speaker, BeepStartsAnEightHundredHertzToneOfFourTicksAndReturnsAtOnce) {
  ScreenRig rig;
  rig.clock.charge(1'000);
  rig.speaker.beep();
  EXPECT_EQ(rig.clock.now(), 1'000);
  ASSERT_EQ(rig.host.tones().size(), 1u);
  EXPECT_EQ(rig.host.tones()[0], (HeadlessHost::Tone{1e-6, 800, 4 * kTick}));
  EXPECT_TRUE(rig.speaker.sounding());
  // Charging exactly the tone's length is enough: at its end time it no longer sounds.
  rig.clock.charge(kBeepNanos);
  EXPECT_FALSE(rig.speaker.sounding());
}

TEST(Speaker, ASecondToneWaitsForTheFirstToEnd) {
  ScreenRig rig;
  rig.speaker.beep();
  rig.clock.charge(100'000'000);
  rig.speaker.beep();
  // The second call came at 100,000,000 ns and waited out the remaining 119,780,220.
  EXPECT_EQ(rig.clock.now(), kBeepNanos);
  ASSERT_EQ(rig.host.tones().size(), 2u);
  EXPECT_DOUBLE_EQ(rig.host.tones()[1].start, kBeepNanos / 1e9);

  // After the end the next one starts at once.
  rig.clock.charge(2 * kBeepNanos);
  // The second tone ended at twice kBeepNanos and the clock now stands at three times that, so
  // nothing is left to wait for.
  const std::int64_t later = rig.clock.now();
  rig.speaker.beep();
  EXPECT_EQ(rig.clock.now(), later);
}

TEST(Speaker, ChirpIsAHighTickThenALowTick) {
  ScreenRig rig;
  rig.speaker.chirp();
  ASSERT_EQ(rig.host.tones().size(), 2u);
  EXPECT_EQ(rig.host.tones()[0], (HeadlessHost::Tone{0, 1000, kTick}));
  EXPECT_EQ(rig.host.tones()[1].hz, 500);
  EXPECT_DOUBLE_EQ(rig.host.tones()[1].seconds, kTick);
  // A tick is not a whole number of nanoseconds, so the start may be off by a fraction of one.
  EXPECT_NEAR(rig.host.tones()[1].start, kTick, 1e-9);
  EXPECT_TRUE(rig.speaker.sounding());
}

TEST(Speaker, SilenceCutsTheToneShortAndFreesTheSpeaker) {
  ScreenRig rig;
  rig.speaker.beep();
  rig.clock.charge(50'000'000);
  rig.speaker.silence();
  EXPECT_FALSE(rig.speaker.sounding());
  ASSERT_EQ(rig.host.tones().size(), 1u);
  // The noted length is cut from the planned four ticks to the time really sounded.
  EXPECT_DOUBLE_EQ(rig.host.tones()[0].seconds, 0.05);

  rig.speaker.beep();  // no wait for the cut tone's planned end
  EXPECT_EQ(rig.clock.now(), 50'000'000);
  EXPECT_EQ(rig.host.tones().size(), 2u);
}

TEST(Speaker, TheScreenBeepIsTheSpeakersBeep) {
  ScreenRig rig;
  rig.screen.beep();
  ASSERT_EQ(rig.host.tones().size(), 1u);
  EXPECT_EQ(rig.host.tones()[0].hz, 800);
  EXPECT_EQ(rig.clock.now(), costs::kStatement);
}

}  // namespace
}  // namespace orbiline

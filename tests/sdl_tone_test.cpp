#include "hosts/desktop/sdl_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace orbiline::desktop {
namespace {

constexpr int kRate = 48000;

std::vector<std::int16_t> render(ToneGenerator& tone, double seconds) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate));
  // In pieces of a typical device buffer, as the audio callback asks.
  for (std::size_t i = 0; i < out.size(); i += 512) {
    tone.render(&out[i], static_cast<int>(std::min<std::size_t>(512, out.size() - i)));
  }
  return out;
}

// Lengths of the runs of samples with the same sign, silence left out.
std::vector<int> halfPeriods(const std::vector<std::int16_t>& samples) {
  std::vector<int> runs;
  int sign = 0;
  for (std::int16_t s : samples) {
    const int now = (s > 0) - (s < 0);
    if (now == 0) continue;
    if (now != sign) runs.push_back(0);
    ++runs.back();
    sign = now;
  }
  return runs;
}

TEST(ToneGenerator, SquareWaveAtItsFrequencyForItsTime) {
  ToneGenerator tone(kRate);
  EXPECT_TRUE(tone.silent());
  tone.start(800, 0.25);
  const auto out = render(tone, 0.3);
  const auto lastSound =
      std::find_if(out.rbegin(), out.rend(), [](std::int16_t s) { return s != 0; });
  const double sounded = static_cast<double>(out.rend() - lastSound) / kRate;
  EXPECT_NEAR(sounded, 0.25 + ToneGenerator::kRampSeconds, 0.001);
  const auto runs = halfPeriods(out);
  // 800 Hz: 1600 half periods a second (ramp included), each 30 samples.
  EXPECT_NEAR(static_cast<double>(runs.size()), (0.25 + ToneGenerator::kRampSeconds) * 1600, 2);
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 30, 1) << i;
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), ToneGenerator::kAmplitude);
  EXPECT_TRUE(tone.silent());
}

TEST(ToneGenerator, StartsAndStopsWithoutAJump) {
  ToneGenerator tone(kRate);
  tone.start(1000, 1.0);
  auto out = render(tone, 0.1);
  const int rampStep =
      ToneGenerator::kAmplitude / static_cast<int>(ToneGenerator::kRampSeconds * kRate);
  EXPECT_LE(std::abs(out[0]), rampStep + 1);
  tone.stop();
  out = render(tone, 0.01);
  // From where it was, the level falls to nothing within the ramp.
  const std::size_t ramp = static_cast<std::size_t>(ToneGenerator::kRampSeconds * kRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int bound =
        static_cast<int>(ToneGenerator::kAmplitude * (ramp - std::min(i, ramp)) / ramp);
    ASSERT_LE(std::abs(out[i]), bound + 1) << i;
  }
  EXPECT_TRUE(tone.silent());
}

TEST(ToneGenerator, ANewToneCarriesOnFromThePhaseOfTheLast) {
  // The line editor's chirp: 1000 Hz then at once 500 Hz.
  ToneGenerator tone(kRate);
  tone.start(1000, 0.0103);  // ends part way through a half period
  auto out = render(tone, 0.0103);
  tone.start(500, 0.05);
  const auto rest = render(tone, 0.05);
  out.insert(out.end(), rest.begin(), rest.end());
  const auto runs = halfPeriods(out);
  // No half period shorter than 1000 Hz's (24 samples), none longer than
  // 500 Hz's (48); the one at the change lies between.
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_GE(runs[i], 23) << i;
    EXPECT_LE(runs[i], 49) << i;
  }
}

}  // namespace
}  // namespace orbiline::desktop

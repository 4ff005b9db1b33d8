#include "hosts/common/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orbiline {
namespace {

TEST(WallClock, TheSecondOfTheMinuteIsRoundedToTheNearestSecond) {
  // 2023-11-14 22:13:20 UTC: the epoch second 1'700'000'000 is second 20.
  constexpr std::int64_t kAtTwenty = 1'700'000'000'000;
  const struct {
    std::int64_t millis;
    int second;
  } cases[] = {
      {12'400, 12},
      {12'499, 12},
      {12'500, 13},  // halves go up, as the desktop always read them
      {12'600, 13},
      {59'499, 59},
      {59'500, 0},  // the next minute's first second
      {59'600, 0},
      {0, 0},
      {kAtTwenty + 400, 20},
      {kAtTwenty + 600, 21},
      {kAtTwenty - 600, 19},
      // Before the epoch: -0.6 s is a second before it, the 59th.
      {-400, 0},
      {-600, 59},
      {-60'400, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearestSecondOfMinute(c.millis), c.second) << c.millis << " ms";
  }
}

}  // namespace
}  // namespace orbiline

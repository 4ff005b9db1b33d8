#include "hosts/common/wall_clock.h"

namespace orbiline {

int nearestSecondOfMinute(std::int64_t wallMillis) {
  constexpr std::int64_t kMillisPerSecond = 1000;
  constexpr std::int64_t kSecondsPerMinute = 60;
  // Floored division and remainder, so a time before the epoch rounds the
  // same way as one after it.
  std::int64_t seconds = (wallMillis + kMillisPerSecond / 2) / kMillisPerSecond;
  if ((wallMillis + kMillisPerSecond / 2) % kMillisPerSecond < 0) --seconds;
  const std::int64_t second = seconds % kSecondsPerMinute;
  return static_cast<int>(second < 0 ? second + kSecondsPerMinute : second);
}

}  // namespace orbiline

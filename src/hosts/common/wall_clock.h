#pragma once

#include <cstdint>

namespace orbiline {

// The second of the minute (0-59) of a wall time given in milliseconds since
// the epoch, rounded to the nearest second, halves up: 12.4 s reads 12, 12.5 s
// and 12.6 s read 13, and 59.6 s already belongs to the next minute and reads
// 0.  Local time differs from the epoch by whole minutes, so this is the
// second the local clock shows too.  Both paced hosts read the clock here, so
// the desktop and the page seed the same maze at the same moment.
int nearestSecondOfMinute(std::int64_t wallMillis);

}  // namespace orbiline

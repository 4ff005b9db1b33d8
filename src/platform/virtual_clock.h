#pragma once

#include <cstdint>

#include "platform/host.h"
#include "platform/picture.h"

namespace orbiline {

// Virtual time.  Every service charges what it would have cost on the
// original machine; whenever the time passes a 1/60 s frame boundary the host
// is handed the picture, also in the middle of a long line or fill, so a
// flood of colour visibly spreads.  A paced host sleeps there, which is what
// keeps virtual time in step with the wall clock.
class VirtualClock {
 public:
  static constexpr int kFramesPerSecond = 60;

  VirtualClock(Host& host, const Picture& picture, KeyQueue& keys);

  // Advances virtual time; throws RunEnded when the host ends the run at a
  // frame boundary.
  void charge(std::int64_t nanos);
  // Advances virtual time to `nanos` if it is still before it.
  void advanceTo(std::int64_t nanos);

  std::int64_t now() const { return now_; }
  double seconds() const;
  std::uint64_t framesShown() const { return frames_; }

 private:
  static std::int64_t boundary(std::uint64_t frame);

  Host& host_;
  const Picture& picture_;
  KeyQueue& keys_;
  std::int64_t now_ = 0;
  std::uint64_t frames_ = 0;
  std::int64_t nextBoundary_;
};

}  // namespace orbiline

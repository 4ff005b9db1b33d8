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

  // Advances virtual time by `nanos` (a negative charge counts as none);
  // throws RunEnded when the host ends the run at a frame boundary.  Inline
  // because lines and fills charge once per pixel: the common case is one
  // addition and one comparison.
  void charge(std::int64_t nanos) {
    if (nanos > 0) now_ += nanos;
    if (now_ >= nextBoundary_) showFrames();
  }
  // How many of `wanted` steps costing `cost` each can be charged before the
  // next frame boundary, the step that reaches it included.  Doing that many
  // steps and then charging them together shows the frame after exactly the
  // same step as charging one by one would, without a check per pixel.
  std::int64_t stepsUntilFrame(std::int64_t cost, std::int64_t wanted) const {
    const std::int64_t left = nextBoundary_ - now_;
    // Most runs of steps end well before the next frame: no division then.
    if (cost <= 0 || wanted * cost < left) return wanted;
    const std::int64_t steps = (left + cost - 1) / cost;
    return steps < wanted ? steps : wanted;
  }
  // Virtual time left before the next frame boundary; always above 0 between
  // charges.  A loop that charges many small steps sums them itself while
  // they stay below this and charges the sum with the step that reaches it,
  // which shows every frame after exactly the same step.
  std::int64_t nanosUntilFrame() const { return nextBoundary_ - now_; }
  // A charge of more than 0 that nanosUntilFrame() has shown to stay short
  // of the next frame boundary: no boundary to look for.
  void chargeShortOfFrame(std::int64_t nanos) { now_ += nanos; }
  // Advances virtual time to `nanos` if it is still before it.
  void advanceTo(std::int64_t nanos);
  // Lets `frames` frame boundaries pass, the first of them showing the
  // picture exactly as it stands now.  The program's own drawing never
  // waits; this is the pacing of effects that would otherwise pass between
  // two frames unseen (a cell flashed by the solver, the cursor's blink).
  void holdFrames(int frames) {
    for (int i = 0; i < frames; ++i) advanceTo(nextBoundary_);
  }

  std::int64_t now() const { return now_; }
  double seconds() const;
  std::uint64_t framesShown() const { return frames_; }

  // Frame boundary k lies at k/60 s, rounded down to the nanosecond; computed
  // from k each time, so no rounding error builds up over a long run.
  static std::int64_t boundary(std::uint64_t frame);

 private:
  // Hands the host one frame for every boundary that virtual time has reached.
  void showFrames();

  Host& host_;
  const Picture& picture_;
  KeyQueue& keys_;
  std::int64_t now_ = 0;
  std::uint64_t frames_ = 0;
  std::int64_t nextBoundary_;
};

}  // namespace orbiline

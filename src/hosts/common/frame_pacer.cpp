/*
 * Maps virtual time to wall time from a stored origin, set anew at the first frame, after a long
 * lag and on a change of pace.
 */
#include "hosts/common/frame_pacer.h"

#include "platform/costs.h"
#include "platform/virtual_clock.h"

namespace orbiline {

std::int64_t FramePacer::deadline(std::int64_t virtualNanos, std::int64_t wallNanos) {
  if (started_) {
    // At speed 2, a frame 40 ms of virtual time past the origin is due 20 ms after it.
    const std::int64_t due = originWall_ + (virtualNanos - originVirtual_) / speed_;
    if (wallNanos - due <= kMaxLag) return due;
  }
  started_ = true;
  originWall_ = wallNanos;
  originVirtual_ = virtualNanos;
  return wallNanos;
}

std::int64_t FramePacer::frameWall() const {
  return costs::kNanosPerSecond / VirtualClock::kFramesPerSecond / speed_;
}

void FramePacer::faster() {
  if (speed_ >= kMaxSpeed) return;
  speed_ *= 2;
  started_ = false;
}

void FramePacer::slower() {
  if (speed_ <= 1) return;
  speed_ /= 2;
  started_ = false;
}

}  // namespace orbiline

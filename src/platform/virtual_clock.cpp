#include "platform/virtual_clock.h"

#include "platform/costs.h"

namespace orbiline {

VirtualClock::VirtualClock(Host& host, const Picture& picture, KeyQueue& keys)
    : host_(host), picture_(picture), keys_(keys), nextBoundary_(boundary(1)) {}

void VirtualClock::advanceTo(std::int64_t nanos) {
  if (nanos > now_) charge(nanos - now_);
}

double VirtualClock::seconds() const {
  return static_cast<double>(now_) / static_cast<double>(costs::kNanosPerSecond);
}

std::int64_t VirtualClock::boundary(std::uint64_t frame) {
  return static_cast<std::int64_t>(frame) * costs::kNanosPerSecond / kFramesPerSecond;
}

void VirtualClock::showFrames() {
  // The counters move before the host is called, so a host that ends the run
  // leaves the clock consistent: that frame counts as shown.
  while (now_ >= nextBoundary_) {
    const std::int64_t at = nextBoundary_;
    ++frames_;
    nextBoundary_ = boundary(frames_ + 1);
    if (const auto reason = host_.frame(picture_, at, keys_)) throw RunEnded(*reason);
  }
}

}  // namespace orbiline

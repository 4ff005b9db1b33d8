#include "platform/speaker.h"

#include <cmath>

#include "platform/costs.h"

namespace orbiline {

namespace {

std::int64_t toNanos(double seconds) {
  return std::llround(seconds * static_cast<double>(costs::kNanosPerSecond));
}

}  // namespace

Speaker::Speaker(VirtualClock& clock, Host& host) : clock_(clock), host_(host) {}

void Speaker::beep() { play(kBeepHz, kBeepTicks * kTickSeconds); }

void Speaker::chirp() {
  play(kChirpHighHz, kTickSeconds);
  play(kChirpLowHz, kTickSeconds);
}

void Speaker::play(double hz, double seconds) {
  // The tone generator holds one tone: a second request queues behind the
  // first, which in a program that never waits means the program waits.
  clock_.advanceTo(busyUntil_);
  host_.startTone(hz, seconds, clock_.now());
  busyUntil_ = clock_.now() + toNanos(seconds);
}

void Speaker::silence() {
  // Only a sounding tone is cut: a host need not hear about a silent speaker.
  if (!sounding()) return;
  host_.stopTone(clock_.now());
  busyUntil_ = clock_.now();
}

bool Speaker::sounding() const { return clock_.now() < busyUntil_; }

}  // namespace orbiline

/*
 * Turns a pitch and a length into 16-bit samples: start and stop only set the phase step and the
 * samples left, and render does the rest.
 */
#include "hosts/desktop/sdl_tone.h"

#include <algorithm>
#include <cmath>

namespace orbiline::desktop {

ToneGenerator::ToneGenerator(int sampleRate)
    : sampleRate_(sampleRate), gainStep_(1.0 / std::max(1.0, kRampSeconds * sampleRate)) {}

void ToneGenerator::start(double hz, double seconds) {
  if (hz <= 0 || seconds <= 0) {
    stop();
    return;
  }
  step_ = hz / sampleRate_;
  // Even the shortest tone gets one sample.
  remaining_ = std::max<std::int64_t>(1, std::llround(seconds * sampleRate_));
}

void ToneGenerator::stop() { remaining_ = 0; }

void ToneGenerator::render(std::int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (remaining_ > 0) {
      --remaining_;
      gain_ = std::min(1.0, gain_ + gainStep_);
    } else {
      // The fall begins once the count has run out, so it sounds beyond the length asked for.
      gain_ = std::max(0.0, gain_ - gainStep_);
    }
    if (gain_ == 0) {
      phase_ = 0;
      out[i] = 0;
      continue;
    }
    const double level = phase_ < 0.5 ? kAmplitude : -kAmplitude;
    out[i] = static_cast<std::int16_t>(std::lround(gain_ * level));
    phase_ += step_;
    phase_ -= std::floor(phase_);
  }
}
}  // namespace orbiline::desktop

#pragma once

#include <cstdint>

namespace orbiline::desktop {

// The speaker as a square wave.  Starting and stopping ramp the level over
// a couple of milliseconds, and a new tone continues the phase of the one
// before, so nothing clicks.
class ToneGenerator {
 public:
  static constexpr std::int16_t kAmplitude = 6000;
  static constexpr double kRampSeconds = 0.002;

  explicit ToneGenerator(int sampleRate);

  void start(double hz, double seconds);
  void stop();
  void render(std::int16_t* out, int count);
  // No tone asked for and the level has ramped down to nothing.
  bool silent() const { return remaining_ == 0 && gain_ == 0; }

 private:
  int sampleRate_;
  double step_ = 0;             // phase advance per sample, in periods
  double phase_ = 0;            // 0 to 1 within the period
  double gain_ = 0;             // 0 to 1
  double gainStep_;             // per sample while ramping
  std::int64_t remaining_ = 0;  // samples still to sound
};

}  // namespace orbiline::desktop

#pragma once

#include <cstdint>

#include "platform/host.h"
#include "platform/virtual_clock.h"

namespace orbiline {

// The PC speaker: timed tones that sound by themselves while the program
// carries on.  A tone asked for while one sounds waits, in virtual time, for
// its end.
class Speaker {
 public:
  // One tick of the PC's 18.2 Hz timer.
  static constexpr double kTickSeconds = 1.0 / 18.2;
  static constexpr double kBeepHz = 800;
  static constexpr int kBeepTicks = 4;
  static constexpr double kChirpHighHz = 1000;
  static constexpr double kChirpLowHz = 500;

  Speaker(VirtualClock& clock, Host& host);

  // 800 Hz for 4 ticks; returns as the tone starts.
  void beep();
  // The line editor's complaint: 1000 Hz then 500 Hz, one tick each.  Returns
  // as the second tone starts, one tick after the first.
  void chirp();
  // Waits for a sounding tone to end, then starts this one and returns.
  void play(double hz, double seconds);
  // Ctrl-Break: cut a sounding tone short and free the speaker at once.
  void silence();
  bool sounding() const;

 private:
  VirtualClock& clock_;
  Host& host_;
  std::int64_t busyUntil_ = 0;
};

}  // namespace orbiline

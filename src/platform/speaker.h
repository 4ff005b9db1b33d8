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

  Speaker(VirtualClock& clock, Host& host);

  // 800 Hz for 4 ticks; returns as the tone starts.
  void beep();
  // The line editor's complaint: 1000 Hz then 500 Hz, one tick each.
  void chirp();
  void play(double hz, double seconds);
  // Ctrl-Break: cut a sounding tone short.
  void silence();
  bool sounding() const;

 private:
  VirtualClock& clock_;
  Host& host_;
  std::int64_t busyUntil_ = 0;
};

}  // namespace orbiline

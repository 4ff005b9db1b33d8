#pragma once

#include <SDL_audio.h>

#include <optional>

#include "hosts/desktop/sdl_tone.h"

namespace orbiline::desktop {

// The PC's speaker on the sound card: a square wave for each tone the
// program starts, silent (never failing) when there is no sound card.  The
// device is opened the first time it is wanted.
class DesktopSound {
 public:
  // `heard`: tones are to be heard at all (not for a silent screen saver);
  // `muted`: they start muted, as Ctrl+F8 leaves them.
  DesktopSound(bool heard, bool muted) : heard_(heard), muted_(muted) {}
  ~DesktopSound();
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  // Opens the device now rather than at the first tone, so that tone does
  // not wait for it.
  void prepare();
  // A tone for `seconds` of wall time, cut short by stop().
  void start(double hz, double seconds);
  void stop();
  // While the machine stands still (Pause) the tone holds where it is.
  void hold(bool held);
  void toggleMute();
  bool muted() const { return muted_; }

 private:
  void open();

  bool heard_;
  bool muted_;
  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::optional<ToneGenerator> tone_;
};

}  // namespace orbiline::desktop

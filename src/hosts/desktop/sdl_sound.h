#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <optional>

#include "hosts/desktop/sdl_tone.h"

namespace orbiline::desktop {

// The PC's speaker on the sound card: a square wave for each tone the
// program starts, silent (never failing) when there is no sound card.
//
// A sound server keeps a stream, and wakes for it many times a second, for
// every program that holds a sound device open, playing or not.  So the
// device is opened when a tone starts and closed again once it has been
// quiet for a while, and never opened while muted: a silent program costs
// the sound server nothing.  Times are wall nanoseconds.
class DesktopSound {
 public:
  // How long the device stays open after a tone, for the next one.
  static constexpr std::int64_t kQuietNanos = 2'000'000'000;
  // After a failure to open the device, how long before trying again.
  static constexpr std::int64_t kRetryNanos = 10'000'000'000;

  // `heard`: tones are to be heard at all (not for a silent screen saver);
  // `muted`: they start muted, as Ctrl+F8 leaves them.
  DesktopSound(bool heard, bool muted) : heard_(heard), muted_(muted) {}
  ~DesktopSound() { close(); }
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  // A tone for `seconds` of wall time from `now`, cut short by stop().
  void start(double hz, double seconds, std::int64_t now);
  void stop();
  // While the machine stands still (Pause) the tone holds where it is, and
  // goes on from there.
  void hold(bool held, std::int64_t now);
  void toggleMute();
  bool muted() const { return muted_; }
  // A tone sounds now, or will once a pause ends.
  bool sounding(std::int64_t now) const { return now < soundingUntil_ || held_; }
  // The device closes once it has been quiet for kQuietNanos.
  void rest(std::int64_t now);
  bool open() const { return device_ != 0; }

 private:
  bool openDevice(std::int64_t now);
  void close();

  bool heard_;
  bool muted_;
  bool held_ = false;
  std::int64_t heldSince_ = 0;
  SDL_AudioDeviceID device_ = 0;
  std::optional<ToneGenerator> tone_;
  std::int64_t soundingUntil_ = 0;
  std::optional<std::int64_t> failedAt_;
};

}  // namespace orbiline::desktop

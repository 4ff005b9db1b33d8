#include "hosts/desktop/sdl_sound.h"

#include <SDL.h>

#include <cmath>

#include "hosts/desktop/quiet_stderr.h"

namespace orbiline::desktop {

namespace {

void audioCallback(void* userdata, Uint8* stream, int len) {
  static_cast<ToneGenerator*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream), len / 2);
}

}  // namespace

bool DesktopSound::openDevice(std::int64_t now) {
  if (device_ != 0) return true;
  if (failedAt_ && now - *failedAt_ < kRetryNanos) return false;
  QuietStderr quiet;
  // The whole audio subsystem, not only the device: a sound server's
  // backend keeps its own connection and thread while the subsystem lives.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failedAt_ = now;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = audioCallback;
  // The generator must exist before the callback can run; it learns the
  // device's rate once the device is open, before it is unpaused.
  tone_.emplace(want.freq);
  want.userdata = &*tone_;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    tone_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    failedAt_ = now;
    return false;
  }
  failedAt_.reset();
  tone_.emplace(have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void DesktopSound::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  held_ = false;
  tone_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopSound::start(double hz, double seconds, std::int64_t now) {
  if (!heard_ || muted_ || !openDevice(now)) return;
  SDL_LockAudioDevice(device_);
  tone_->start(hz, seconds);
  SDL_UnlockAudioDevice(device_);
  soundingUntil_ = now + static_cast<std::int64_t>(std::ceil(seconds * 1e9));
}

void DesktopSound::stop() {
  soundingUntil_ = 0;
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  tone_->stop();
  SDL_UnlockAudioDevice(device_);
}

void DesktopSound::hold(bool held, std::int64_t now) {
  if (device_ == 0 || held == held_) return;
  // Nothing left to play: a pause holds no device open.
  if (held && now >= soundingUntil_) {
    close();
    return;
  }
  held_ = held;
  if (held) {
    heldSince_ = now;
  } else if (soundingUntil_ > heldSince_) {
    soundingUntil_ += now - heldSince_;
  }
  SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void DesktopSound::toggleMute() {
  muted_ = !muted_;
  if (muted_) {
    stop();
    close();
  }
}

void DesktopSound::rest(std::int64_t now) {
  if (device_ != 0 && !held_ && now >= soundingUntil_ + kQuietNanos) close();
}

}  // namespace orbiline::desktop

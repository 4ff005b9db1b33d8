#include "hosts/desktop/sdl_sound.h"

#include <SDL.h>

#include <cstdint>

#include "hosts/desktop/quiet_stderr.h"

namespace orbiline::desktop {

namespace {

void audioCallback(void* userdata, Uint8* stream, int len) {
  static_cast<ToneGenerator*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream), len / 2);
}

}  // namespace

DesktopSound::~DesktopSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (tried_ && device_ != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopSound::prepare() { open(); }

void DesktopSound::open() {
  if (tried_ || !heard_) return;
  tried_ = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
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
    return;
  }
  tone_.emplace(have.freq);
  SDL_PauseAudioDevice(device_, 0);
}

void DesktopSound::start(double hz, double seconds) {
  open();
  if (device_ == 0 || muted_) return;
  SDL_LockAudioDevice(device_);
  tone_->start(hz, seconds);
  SDL_UnlockAudioDevice(device_);
}

void DesktopSound::stop() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  tone_->stop();
  SDL_UnlockAudioDevice(device_);
}

void DesktopSound::hold(bool held) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void DesktopSound::toggleMute() {
  muted_ = !muted_;
  if (muted_) stop();
}

}  // namespace orbiline::desktop

#include "hosts/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "hosts/sdl_keys.h"
#include "hosts/wall_clock.h"

namespace orbiline {

namespace {

std::int64_t wallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Libraries probing for a display or a sound card write their complaints to
// stderr; the program has its own word for a missing screen and says nothing
// about missing sound.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// SDL falls back to a driver without any screen when there is no display;
// that counts as a screen only when the user asked for it by name.
bool isScreenlessDriver(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

bool driverAskedFor(const char* driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (hint == nullptr) return false;
  std::string_view list(hint);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string name(list.substr(0, comma));
    if (SDL_strcasecmp(name.c_str(), driver) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

void audioCallback(void* userdata, Uint8* stream, int len) {
  static_cast<desktop::ToneGenerator*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream),
                                                         len / 2);
}

}  // namespace

SdlHost::SdlHost() {
  // SIGINT and SIGTERM end the run at the next frame or poll.  They are
  // blocked here, before SDL starts any thread, so every thread inherits the
  // mask and the signals wait, pending, until takeSignals collects them.
  sigemptyset(&endSignals_);
  sigaddset(&endSignals_, SIGINT);
  sigaddset(&endSignals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals_, &savedSignalMask_);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Orbiline");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

SdlHost::~SdlHost() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  closeVideo();
  SDL_Quit();
  // A signal that came after the run ended has nothing left to end.
  const timespec zero{0, 0};
  while (sigtimedwait(&endSignals_, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &savedSignalMask_, nullptr);
}

bool SdlHost::hasColourScreen() {
  if (!colourScreen_) colourScreen_ = openVideo();
  return *colourScreen_;
}

bool SdlHost::openVideo() {
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (isScreenlessDriver(driver) && !driverAskedFor(driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }

  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const desktop::Size size = desktop::initialWindowSize(usable.w, usable.h);
  window_ = SDL_CreateWindow("Orbiline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) SDL_SetWindowMinimumSize(window_, kScreenWidth, 240);
  if (window_ == nullptr || !presenter_.open(window_)) {
    closeVideo();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_StartTextInput();
  return true;
}

void SdlHost::closeVideo() {
  presenter_.close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlHost::openAudio() {
  if (audioTried_) return;
  audioTried_ = true;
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
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio_ == 0) {
    tone_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  tone_.emplace(have.freq);
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlHost::enterGraphics() {
  if (!hasColourScreen()) return;
  SDL_ShowWindow(window_);
  dirty_ = true;
}

void SdlHost::leaveGraphics() {
  if (window_ != nullptr) SDL_HideWindow(window_);
}

void SdlHost::writeTerminal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::optional<EndReason> SdlHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  if (window_ != nullptr && !closed_) {
    const bool changed = picture.version != shownVersion_ ||
                         picture.background != shownBackground_ || picture.palette != shownPalette_;
    if (changed || dirty_) {
      presenter_.present(picture);
      shownVersion_ = picture.version;
      shownBackground_ = picture.background;
      shownPalette_ = picture.palette;
      dirty_ = false;
    }
    // The sound card once the first picture is up, so start-up shows the
    // screen without waiting for it; before the pace is set, so the time it
    // takes is not made up by racing.
    if (!audioTried_) openAudio();
  }
  // Sleep to the frame's deadline, watching the input meanwhile.
  FramePacer::Wait wait = pacer_.waitFor(virtualNanos, wallNanos());
  for (std::int64_t left = wait.sleepFrom(wallNanos()); left > 0 && !closed_;
       left = wait.sleepFrom(wallNanos())) {
    const int millis = static_cast<int>(left / 1'000'000);
    SDL_Event event;
    if (window_ == nullptr) {
      SDL_Delay(static_cast<Uint32>(millis));
    } else if (SDL_WaitEventTimeout(&event, millis) == 1 && handleEvent(event, keys)) {
      wait.keyTyped();
    }
  }
  pumpInput(keys);
  if (closed_) return EndReason::Closed;
  return std::nullopt;
}

std::optional<EndReason> SdlHost::idlePoll(std::int64_t, KeyQueue& keys) {
  // The program polls many times within one frame, most of them within
  // microseconds of the frame's own look at the input.
  if (wallNanos() - lastPumpWall_ >= 2'000'000) pumpInput(keys);
  if (closed_) return EndReason::Closed;
  return std::nullopt;
}

void SdlHost::takeSignals() {
  const timespec zero{0, 0};
  while (sigtimedwait(&endSignals_, nullptr, &zero) > 0) closed_ = true;
}

void SdlHost::pumpInput(KeyQueue& keys) {
  lastPumpWall_ = wallNanos();
  takeSignals();
  if (window_ == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event, keys);
}

bool SdlHost::handleEvent(const SDL_Event& event, KeyQueue& keys) {
  bool typed = false;
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      dirty_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      switch (desktop::hostKeyFor(key.sym, key.mod)) {
        case desktop::HostKey::ToggleFullscreen:
          if (!event.key.repeat) toggleFullscreen();
          break;
        case desktop::HostKey::Faster:
          if (!event.key.repeat) pacer_.faster();
          break;
        case desktop::HostKey::Slower:
          if (!event.key.repeat) pacer_.slower();
          break;
        case desktop::HostKey::None: {
          std::string code = desktop::keyStringFor(key.scancode, key.sym, key.mod);
          if (!code.empty()) typed = keys.push(std::move(code));
          break;
        }
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (auto& code : desktop::keyStringsForText(event.text.text)) {
        typed = keys.push(std::move(code)) || typed;
      }
      break;
    default:
      break;
  }
  return typed;
}

void SdlHost::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  dirty_ = true;
}

void SdlHost::startTone(double hz, double seconds, std::int64_t) {
  openAudio();
  if (audio_ == 0) return;
  // At a faster pace the program's time runs faster, and its tones with it.
  const double wallSeconds = seconds / pacer_.speed();
  SDL_LockAudioDevice(audio_);
  tone_->start(hz, wallSeconds);
  SDL_UnlockAudioDevice(audio_);
}

void SdlHost::stopTone(std::int64_t) {
  if (audio_ == 0) return;
  SDL_LockAudioDevice(audio_);
  tone_->stop();
  SDL_UnlockAudioDevice(audio_);
}

int SdlHost::clockSeconds() {
  const auto now = std::chrono::system_clock::now();
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return nearestSecondOfMinute(millis);
}

}  // namespace orbiline

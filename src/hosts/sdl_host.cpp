#include "hosts/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "hosts/wall_clock.h"
#include "platform/costs.h"
#include "platform/virtual_clock.h"

namespace orbiline {

namespace desktop {

namespace {

struct ScanCodeKey {
  SDL_Scancode scancode;
  int code;
};

// The cursor block and the function keys: a zero character and the PC scan
// code.
constexpr std::array kExtendedKeys = {
    ScanCodeKey{SDL_SCANCODE_UP, 72},     ScanCodeKey{SDL_SCANCODE_DOWN, 80},
    ScanCodeKey{SDL_SCANCODE_LEFT, 75},   ScanCodeKey{SDL_SCANCODE_RIGHT, 77},
    ScanCodeKey{SDL_SCANCODE_HOME, 71},   ScanCodeKey{SDL_SCANCODE_END, 79},
    ScanCodeKey{SDL_SCANCODE_PAGEUP, 73}, ScanCodeKey{SDL_SCANCODE_PAGEDOWN, 81},
    ScanCodeKey{SDL_SCANCODE_INSERT, 82}, ScanCodeKey{SDL_SCANCODE_DELETE, 83},
    ScanCodeKey{SDL_SCANCODE_F1, 59},     ScanCodeKey{SDL_SCANCODE_F2, 60},
    ScanCodeKey{SDL_SCANCODE_F3, 61},     ScanCodeKey{SDL_SCANCODE_F4, 62},
    ScanCodeKey{SDL_SCANCODE_F5, 63},     ScanCodeKey{SDL_SCANCODE_F6, 64},
    ScanCodeKey{SDL_SCANCODE_F7, 65},     ScanCodeKey{SDL_SCANCODE_F8, 66},
    ScanCodeKey{SDL_SCANCODE_F9, 67},     ScanCodeKey{SDL_SCANCODE_F10, 68},
};

// The keypad's cursor keys while Num Lock is off; with it on they type digits.
constexpr std::array kKeypadKeys = {
    ScanCodeKey{SDL_SCANCODE_KP_8, 72}, ScanCodeKey{SDL_SCANCODE_KP_2, 80},
    ScanCodeKey{SDL_SCANCODE_KP_4, 75}, ScanCodeKey{SDL_SCANCODE_KP_6, 77},
    ScanCodeKey{SDL_SCANCODE_KP_7, 71}, ScanCodeKey{SDL_SCANCODE_KP_1, 79},
    ScanCodeKey{SDL_SCANCODE_KP_9, 73}, ScanCodeKey{SDL_SCANCODE_KP_3, 81},
    ScanCodeKey{SDL_SCANCODE_KP_0, 82}, ScanCodeKey{SDL_SCANCODE_KP_PERIOD, 83},
};

struct KeyCodeKey {
  SDL_Keycode key;
  char code;
};

constexpr std::array kControlKeys = {
    KeyCodeKey{SDLK_RETURN, '\r'},    KeyCodeKey{SDLK_KP_ENTER, '\r'},
    KeyCodeKey{SDLK_BACKSPACE, '\b'}, KeyCodeKey{SDLK_TAB, '\t'},
    KeyCodeKey{SDLK_ESCAPE, '\x1b'},
};

std::string extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

}  // namespace

HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && key == SDLK_F12) return HostKey::Faster;
  if (ctrl && key == SDLK_F11) return HostKey::Slower;
  if (key == SDLK_F11) return HostKey::ToggleFullscreen;
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return HostKey::ToggleFullscreen;
  return HostKey::None;
}

std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && !alt) {
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key - SDLK_a + 1));
    // Ctrl+Pause is the PC's Ctrl-Break.
    if (scancode == SDL_SCANCODE_PAUSE) return std::string(1, '\x03');
  }
  for (const auto& k : kExtendedKeys) {
    if (k.scancode == scancode) return extended(k.code);
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const auto& k : kKeypadKeys) {
      if (k.scancode == scancode) return extended(k.code);
    }
  }
  for (const auto& k : kControlKeys) {
    if (k.key == key) return std::string(1, k.code);
  }
  return "";
}

std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> keys;
  for (char c : utf8) {
    // Bytes of a multi-byte character are all 0x80 or above.
    if (c >= 32 && c <= 126) keys.emplace_back(1, c);
  }
  return keys;
}

Size initialWindowSize(int usableWidth, int usableHeight) {
  const int scale =
      std::max(1, std::min(usableWidth * 85 / (100 * 320), usableHeight * 85 / (100 * 240)));
  return {320 * scale, 240 * scale};
}

Rect pictureArea(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  if (static_cast<std::int64_t>(outputWidth) * 3 >= static_cast<std::int64_t>(outputHeight) * 4) {
    const int w = static_cast<int>((static_cast<std::int64_t>(outputHeight) * 4 + 1) / 3);
    return {(outputWidth - w) / 2, 0, w, outputHeight};
  }
  const int h = static_cast<int>((static_cast<std::int64_t>(outputWidth) * 3 + 2) / 4);
  return {0, (outputHeight - h) / 2, outputWidth, h};
}

Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight) {
  int sx = (area.w + kScreenWidth - 1) / kScreenWidth;
  int sy = (area.h + kScreenHeight - 1) / kScreenHeight;
  if (maxTextureWidth > 0) sx = std::min(sx, maxTextureWidth / kScreenWidth);
  if (maxTextureHeight > 0) sy = std::min(sy, maxTextureHeight / kScreenHeight);
  return {kScreenWidth * std::max(1, sx), kScreenHeight * std::max(1, sy)};
}

namespace {

// a and b mixed, b with weight/256, channel by channel; opaque.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = ((a & 0xff00ffu) * keep + (b & 0xff00ffu) * weight) >> 8;
  const std::uint32_t green = ((a & 0x00ff00u) * keep + (b & 0x00ff00u) * weight) >> 8;
  return 0xff000000u | (redBlue & 0xff00ffu) | (green & 0x00ff00u);
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int intermediate, int output, int sourceSize) {
  const int factor = std::max(1, intermediate / sourceSize);
  std::vector<Tap> result(static_cast<std::size_t>(std::max(0, output)));
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in intermediate pixels, as a linear stretch
    // samples it.
    double u = (i + 0.5) * intermediate / output - 0.5;
    u = std::clamp(u, 0.0, static_cast<double>(intermediate - 1));
    const int u0 = static_cast<int>(u);
    const int u1 = std::min(u0 + 1, intermediate - 1);
    Tap& tap = result[static_cast<std::size_t>(i)];
    tap.first = std::min(u0 / factor, sourceSize - 1);
    tap.second = std::min(u1 / factor, sourceSize - 1);
    tap.weight =
        tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((u - u0) * 256));
  }
  return result;
}

void SharpScaler::resize(Size intermediate, Size output) {
  output_ = output;
  columns_ = taps(intermediate.w, output.w, kScreenWidth);
  rows_ = taps(intermediate.h, output.h, kScreenHeight);
  stretchedRows_.assign(static_cast<std::size_t>(kScreenHeight) * columns_.size(), 0);
  pixels_.assign(columns_.size() * rows_.size(), 0);
  lastSource_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  fresh_ = true;
}

std::pair<int, int> SharpScaler::scale(const std::uint32_t* source) {
  const std::size_t width = columns_.size();
  std::array<bool, kScreenHeight> changed{};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* in = source + y * kScreenWidth;
    std::uint32_t* last = &lastSource_[static_cast<std::size_t>(y) * kScreenWidth];
    if (!fresh_ && std::equal(in, in + kScreenWidth, last)) continue;
    changed[static_cast<std::size_t>(y)] = true;
    std::copy(in, in + kScreenWidth, last);
    std::uint32_t* row = &stretchedRows_[static_cast<std::size_t>(y) * width];
    for (std::size_t i = 0; i < width; ++i) {
      const Tap& tap = columns_[i];
      const std::uint32_t a = in[tap.first];
      const std::uint32_t b = in[tap.second];
      row[i] = a == b ? a : mix(a, b, tap.weight);
    }
  }
  fresh_ = false;

  int first = static_cast<int>(rows_.size());
  int end = 0;
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    const Tap& tap = rows_[j];
    if (!changed[static_cast<std::size_t>(tap.first)] &&
        !changed[static_cast<std::size_t>(tap.second)]) {
      continue;
    }
    first = std::min(first, static_cast<int>(j));
    end = static_cast<int>(j) + 1;
    const std::uint32_t* a = &stretchedRows_[static_cast<std::size_t>(tap.first) * width];
    std::uint32_t* dst = &pixels_[j * width];
    if (tap.weight == 0) {
      std::copy(a, a + width, dst);
      continue;
    }
    const std::uint32_t* b = &stretchedRows_[static_cast<std::size_t>(tap.second) * width];
    for (std::size_t i = 0; i < width; ++i) {
      dst[i] = a[i] == b[i] ? a[i] : mix(a[i], b[i], tap.weight);
    }
  }
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}

std::int64_t FramePacer::deadline(std::int64_t virtualNanos, std::int64_t wallNanos) {
  if (started_) {
    const std::int64_t due = originWall_ + (virtualNanos - originVirtual_) / speed_;
    if (wallNanos - due <= kMaxLag) return due;
  }
  started_ = true;
  originWall_ = wallNanos;
  originVirtual_ = virtualNanos;
  return wallNanos;
}

void FramePacer::faster() {
  if (speed_ >= kMaxSpeed) return;
  speed_ *= 2;
  started_ = false;
}

void FramePacer::slower() {
  if (speed_ <= 1) return;
  speed_ /= 2;
  started_ = false;
}

ToneGenerator::ToneGenerator(int sampleRate)
    : sampleRate_(sampleRate), gainStep_(1.0 / std::max(1.0, kRampSeconds * sampleRate)) {}

void ToneGenerator::start(double hz, double seconds) {
  if (hz <= 0 || seconds <= 0) {
    stop();
    return;
  }
  step_ = hz / sampleRate_;
  remaining_ = std::max<std::int64_t>(1, std::llround(seconds * sampleRate_));
}

void ToneGenerator::stop() { remaining_ = 0; }

void ToneGenerator::render(std::int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (remaining_ > 0) {
      --remaining_;
      gain_ = std::min(1.0, gain_ + gainStep_);
    } else {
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

}  // namespace desktop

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
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, kScreenWidth, 240);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (renderer_ != nullptr) {
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  }
  if (source_ == nullptr) {
    closeVideo();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  SDL_StartTextInput();
  return true;
}

void SdlHost::closeVideo() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  scaled_ = nullptr;
  intermediate_ = nullptr;
  source_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  intermediateSize_ = {};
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
    if (changed || dirty_) present(picture);
    // The sound card once the first picture is up, so start-up shows the
    // screen without waiting for it; before the pace is set, so the time it
    // takes is not made up by racing.
    if (!audioTried_) openAudio();
  }
  // Sleep to the frame's deadline.  A key typed meanwhile cuts the sleep
  // short, so its echo is drawn and shown at once rather than a frame later;
  // but the program never gets more than a frame ahead of the wall clock.
  const std::int64_t due = pacer_.deadline(virtualNanos, wallNanos());
  const std::int64_t frameWall =
      costs::kNanosPerSecond / VirtualClock::kFramesPerSecond / pacer_.speed();
  std::int64_t wakeAt = due;
  for (std::int64_t left = wakeAt - wallNanos(); left >= 1'000'000 && !closed_;
       left = wakeAt - wallNanos()) {
    const int millis = static_cast<int>(left / 1'000'000);
    SDL_Event event;
    if (window_ == nullptr) {
      SDL_Delay(static_cast<Uint32>(millis));
    } else if (SDL_WaitEventTimeout(&event, millis) == 1 && handleEvent(event, keys)) {
      wakeAt = std::min(wakeAt, due - frameWall);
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

bool SdlHost::fitTextures(desktop::Rect area) {
  const desktop::Size output{area.w, area.h};
  const desktop::Size intermediate =
      desktop::sharpScaleSize(area, maxTextureWidth_, maxTextureHeight_);
  if (softwareRenderer_) {
    if (scaled_ != nullptr && scaler_.output() == output) return true;
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                output.w, output.h);
    if (scaled_ == nullptr) return false;
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
    scaler_.resize(intermediate, output);
    return true;
  }
  if (intermediate_ != nullptr && intermediate == intermediateSize_) return true;
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  intermediateSize_ = {};
  intermediate_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    intermediate.w, intermediate.h);
  if (intermediate_ == nullptr) return false;
  SDL_SetTextureBlendMode(intermediate_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
  intermediateSize_ = intermediate;
  return true;
}

void SdlHost::present(const Picture& picture) {
  const auto colours = paletteColours(picture.background, picture.palette);
  std::array<std::uint32_t, 4> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xff000000u | (std::uint32_t{colours[i].r} << 16) |
              (std::uint32_t{colours[i].g} << 8) | std::uint32_t{colours[i].b};
  }
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) argb_[i] = argb[picture.pixels[i] & 3];

  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const desktop::Rect area = desktop::pictureArea(outputWidth, outputHeight);
  const SDL_Rect target{area.x, area.y, area.w, area.h};
  if (area.w < outputWidth || area.h < outputHeight) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

  const bool fitted = area.w > 0 && area.h > 0 && fitTextures(area);
  if (fitted && softwareRenderer_) {
    const auto [first, end] = scaler_.scale(argb_.data());
    if (first < end) {
      const SDL_Rect band{0, first, area.w, end - first};
      SDL_UpdateTexture(scaled_, &band,
                        scaler_.pixels().data() + static_cast<std::size_t>(first) * area.w,
                        area.w * static_cast<int>(sizeof(std::uint32_t)));
    }
    SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
  } else {
    // Nearest-neighbour up to a whole multiple, then filtered the last bit of
    // the way; without render targets, nearest-neighbour all the way.
    SDL_UpdateTexture(source_, nullptr, argb_.data(), kScreenWidth * sizeof(std::uint32_t));
    SDL_Texture* last = source_;
    if (fitted && !softwareRenderer_ && SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      last = intermediate_;
    }
    SDL_RenderCopy(renderer_, last, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);

  shownVersion_ = picture.version;
  shownBackground_ = picture.background;
  shownPalette_ = picture.palette;
  dirty_ = false;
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

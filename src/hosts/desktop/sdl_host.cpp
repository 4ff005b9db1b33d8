#include "hosts/desktop/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "hosts/common/wall_clock.h"
#include "hosts/desktop/sdl_gl_probe.h"
#include "hosts/desktop/sdl_screenshot.h"
#include "hosts/desktop/sdl_x11.h"
#include "io/output_file.h"

namespace orbiline {

namespace {

std::int64_t wallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// How long a notice stays in the title.
constexpr std::int64_t kNoticeNanos = 4'000'000'000;
// The pointer may drift this far before it ends the screen saver.
constexpr int kPointerSlack = 8;
// The probe for OpenGL gives up after this long: no answer counts as none.
constexpr int kProbeMillis = 3000;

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

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Why no display could be opened, in the user's terms.
std::string displayProblem() {
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER")) {
    return "no graphical display (is DISPLAY or WAYLAND_DISPLAY set?)";
  }
  const char* display = std::getenv("DISPLAY");
  std::string problem = "cannot open the display";
  if (display != nullptr && *display != '\0') problem.append(" '").append(display).append("'");
  const std::string why = SDL_GetError();
  return why.empty() ? problem : problem + ": " + why;
}

void audioCallback(void* userdata, Uint8* stream, int len) {
  static_cast<desktop::ToneGenerator*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream),
                                                         len / 2);
}

// The menu is gone: text rows 3 to 24, where the menu's choices stand, are
// clear, as they are once the show has cleared the screen and generates its
// first maze, its notes in the top two rows and its count in the bottom one.
bool menuCleared(const Picture& picture) {
  constexpr int kTextRow = 8;
  const auto first = picture.pixels.begin() + 2 * kTextRow * kScreenWidth;
  const auto end = picture.pixels.begin() + (kScreenHeight - kTextRow) * kScreenWidth;
  return std::all_of(first, end, [](std::uint8_t p) { return (p & 3) == 0; });
}

}  // namespace

SdlHost::SdlHost(desktop::DesktopOptions options) : options_(std::move(options)) {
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
  // A screen saver is not a game that holds the desktop's saver off.
  if (options_.show) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  for (int s = 1; s < options_.speed; s *= 2) pacer_.faster();
  muted_ = options_.mute;
}

SdlHost::~SdlHost() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  closeVideo();
  if (foreignWindow_) desktop::settleForeignWindow();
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
  // The probe's child starts its own SDL, so it runs before ours.
  const bool userRenderer = isSet("SDL_RENDER_DRIVER");
  const bool foreign = options_.root || options_.windowId.has_value();
  const desktop::OpenGl gl =
      userRenderer || foreign ? desktop::OpenGl::None : desktop::probeOpenGl(kProbeMillis);
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      screenProblem_ = displayProblem();
      return false;
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (isScreenlessDriver(driver) && !driverAskedFor(driver))) {
    SDL_ClearError();
    screenProblem_ = displayProblem();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (!(foreign ? openForeignWindow() : openWindow())) {
    closeVideo();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // The window's own surface needs no OpenGL; unless the user says
  // otherwise, SDL must not put one behind it either.
  if (!userRenderer && gl != desktop::OpenGl::Hardware) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    presenter_ = desktop::makeSurfacePresenter(window_, options_.scale);
  }
  if (presenter_ == nullptr) {
    presenter_ = desktop::makeRendererPresenter(window_, options_.scale);
  }
  if (presenter_ == nullptr) {
    screenProblem_ = std::string("cannot draw in a window: ").append(SDL_GetError());
    closeVideo();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }

  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    gate_ = desktop::PresentGate(1'000'000'000 / mode.refresh_rate);
  }
  // All the screens together, as one rectangle.
  SDL_Rect desktopBounds{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0)
      SDL_UnionRect(&desktopBounds, &bounds, &desktopBounds);
  }
  maxWindowSide_ =
      desktop::largestWindowSide(desktopBounds.w, desktopBounds.h, presenter_->maxTextureSize());
  if (!foreignWindow_) SDL_SetWindowMaximumSize(window_, maxWindowSide_, maxWindowSide_);

  {
    QuietStderr quiet;
    if (!foreign && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i) openController(i);
    }
  }
  if (!foreign) SDL_StartTextInput();
  if (options_.show) SDL_ShowCursor(SDL_DISABLE);
  if (options_.record) recording_.emplace(clockSeconds());
  updateTitle();
  return true;
}

bool SdlHost::openWindow() {
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const desktop::Size size = desktop::initialWindowSize(usable.w, usable.h);
  window_ = SDL_CreateWindow("Orbiline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    screenProblem_ = std::string("cannot open a window: ").append(SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, 240);
  return true;
}

bool SdlHost::openForeignWindow() {
  const std::optional<unsigned long> id =
      options_.windowId ? options_.windowId : desktop::screenSaverWindow();
  if (!id) {
    screenProblem_ = "XSCREENSAVER_WINDOW names no window";
    return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, "0x%lx", *id);
  // SDL ends the process on the X error a window that is not there gives.
  if (!desktop::windowExists(*id)) {
    screenProblem_ = std::string("there is no window ").append(name);
    return false;
  }
  // SDL takes the X window's id in the place of a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* handle = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*id));
  window_ = SDL_CreateWindowFrom(handle);
  if (window_ == nullptr) {
    screenProblem_ =
        std::string("cannot draw into window ").append(name).append(": ").append(SDL_GetError());
    return false;
  }
  foreignWindow_ = true;
  desktop::followForeignWindow(window_);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void SdlHost::closeVideo() {
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlHost::openController(int joystickIndex) {
  if (controller_ != nullptr || !SDL_IsGameController(joystickIndex)) return;
  controller_ = SDL_GameControllerOpen(joystickIndex);
}

void SdlHost::openAudio() {
  if (audioTried_) return;
  audioTried_ = true;
  // A screen saver that beeps wakes people.
  if (options_.show && !options_.sound) return;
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
  // Someone else's window is theirs to show; raising it is not ours either.
  if (!foreignWindow_) SDL_ShowWindow(window_);
  // Fullscreen from the start once the window is up: SDL makes a hidden
  // window fullscreen only when a window manager shows it.
  if (!shownOnce_ && !foreignWindow_ &&
      (options_.fullscreen || (options_.show && !options_.window))) {
    toggleFullscreen();
  }
  shownOnce_ = true;
  dirty_ = true;
}

void SdlHost::leaveGraphics() {
  if (window_ != nullptr && !foreignWindow_) SDL_HideWindow(window_);
}

void SdlHost::writeTerminal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Frames

std::optional<EndReason> SdlHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  picture_ = &picture;
  if (window_ != nullptr && !closed_) {
    showPicture(picture);
    // The sound card once the first picture is up, so start-up shows the
    // screen without waiting for it; before the pace is set, so the time it
    // takes is not made up by racing.
    if (!audioTried_) openAudio();
  }
  waitForDeadline(virtualNanos, keys);
  pumpInput(keys);
  holdWhilePaused(keys);
  if (closed_) return endRun(virtualNanos);
  return std::nullopt;
}

EndReason SdlHost::endRun(std::int64_t virtualNanos) {
  if (recording_ && !closeRecorded_) recording_->close(virtualNanos);
  closeRecorded_ = true;
  return EndReason::Closed;
}

void SdlHost::showPicture(const Picture& picture) {
  // The screen saver shows black until the show itself has begun: the menu
  // it starts from is never seen.
  if (options_.show && !showStarted_) {
    showStarted_ = showTyped_ && pending_.empty() && menuCleared(picture);
  }
  const bool changed = picture.version != shownVersion_ || look_.settling();
  if (!changed && !dirty_ && !pendingPresent_) return;
  // Faster than the display refreshes, a picture waits for the next refresh
  // and is then shown as it stands: the pace changes virtual time, not the
  // number of presents.
  const std::int64_t now = wallNanos();
  if (!gate_.open(now)) {
    pendingPresent_ = true;
    return;
  }
  presentNow(picture);
  gate_.presented(now);
}

void SdlHost::presentNow(const Picture& picture) {
  pendingPresent_ = false;
  if (!sizeWithinCap()) return;
  const bool shown = presenter_->present(options_.show && !showStarted_ ? blank_ : picture, look_,
                                         wallNanos(), dirty_);
  if (foreignWindow_ && desktop::foreignWindowGone(nullptr)) closed_ = true;
  shownVersion_ = picture.version;
  // A window that could not be drawn in (too small, or being remade) is
  // drawn whole once it can be.
  dirty_ = !shown;
}

bool SdlHost::sizeWithinCap() {
  if (foreignWindow_) return true;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= maxWindowSide_ && h <= maxWindowSide_) return true;
  // Without a window manager nothing holds a window to its largest size;
  // the host does, before anything the size of it is made.
  SDL_SetWindowSize(window_, std::min(w, maxWindowSide_), std::min(h, maxWindowSide_));
  dirty_ = true;
  return false;
}

void SdlHost::waitForDeadline(std::int64_t virtualNanos, KeyQueue& keys) {
  // Sleep to the frame's deadline, watching the input meanwhile, and show a
  // picture that waits for the display's refresh when it comes.
  FramePacer::Wait wait = pacer_.waitFor(virtualNanos, wallNanos());
  while (!closed_) {
    std::int64_t now = wallNanos();
    if (pendingPresent_ && picture_ != nullptr && gate_.open(now)) {
      presentNow(*picture_);
      gate_.presented(now);
      now = wallNanos();
    }
    std::int64_t left = wait.sleepFrom(now);
    if (left <= 0) break;
    if (pendingPresent_) {
      left = std::min(left, std::max(gate_.opensAt() - now, FramePacer::kMinSleep));
    }
    const int millis = static_cast<int>(left / kNanosPerMilli);
    SDL_Event event;
    // Someone else's window sends no input to wait for, and SDL's way of
    // waking a wait would send to that window, which may be gone.
    if (window_ == nullptr || foreignWindow_) {
      SDL_Delay(static_cast<Uint32>(millis));
    } else if (SDL_WaitEventTimeout(&event, millis) == 1 && handleEvent(event, keys)) {
      wait.keyTyped();
    }
  }
}

std::optional<EndReason> SdlHost::idlePoll(std::int64_t virtualNanos, KeyQueue& keys) {
  // The program polls many times within one frame, most of them within
  // microseconds of the frame's own look at the input.
  if (wallNanos() - lastPumpWall_ >= 2'000'000) pumpInput(keys);
  holdWhilePaused(keys);
  if (closed_) return endRun(virtualNanos);
  // The screen saver answers the menu as a user would.
  if (options_.show && !showTyped_) {
    pending_.push_back("3");
    pending_.push_back("\r");
    showTyped_ = true;
  }
  handOver(virtualNanos, keys);
  return std::nullopt;
}

void SdlHost::handOver(std::int64_t virtualNanos, KeyQueue& keys) {
  if (!keys.empty() || pending_.empty()) return;
  if (recording_) recording_->key(virtualNanos, pending_.front());
  keys.push(std::move(pending_.front()));
  pending_.pop_front();
}

// ---------------------------------------------------------------------------
// Input

void SdlHost::takeSignals() {
  const timespec zero{0, 0};
  while (sigtimedwait(&endSignals_, nullptr, &zero) > 0) closed_ = true;
}

void SdlHost::pumpInput(KeyQueue& keys) {
  lastPumpWall_ = wallNanos();
  takeSignals();
  if (!notice_.empty() && lastPumpWall_ >= noticeUntil_) setNotice("");
  if (window_ == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event, keys);
}

bool SdlHost::deliver(std::string key, KeyQueue& keys) {
  // A recorded run hands keys over as the replay does; the type-ahead
  // buffer's limit still holds.
  if (recording_ || options_.show) {
    if (pending_.size() + keys.size() >= KeyQueue::kCapacity) return false;
    pending_.push_back(std::move(key));
    return true;
  }
  return keys.push(std::move(key));
}

bool SdlHost::endsTheShow(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_CONTROLLERBUTTONDOWN:
      return true;
    case SDL_MOUSEMOTION:
      // Where the pointer rests is where it was before the first movement
      // seen (SDL's first report, as the pointer enters, moves it nowhere).
      if (!pointerX_) {
        pointerX_ = event.motion.x - event.motion.xrel;
        pointerY_ = event.motion.y - event.motion.yrel;
      }
      return std::abs(event.motion.x - *pointerX_) + std::abs(event.motion.y - *pointerY_) >
             kPointerSlack;
    default:
      return false;
  }
}

bool SdlHost::handleEvent(const SDL_Event& event, KeyQueue& keys) {
  if (foreignWindow_) {
    // Someone else's window: its owner takes the input; its end is ours.
    if (desktop::foreignWindowGone(&event)) closed_ = true;
    if (event.type == SDL_WINDOWEVENT) dirty_ = true;
    return false;
  }
  if (options_.show && endsTheShow(event)) {
    closed_ = true;
    return false;
  }
  bool typed = false;
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;
      break;
    case SDL_KEYDOWN:
      typed = handleKeyDown(event, keys);
      break;
    case SDL_TEXTINPUT:
      if (paused_ || swallowText_) break;
      for (auto& code : desktop::keyStringsForText(event.text.text)) {
        typed = deliver(std::move(code), keys) || typed;
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                        controller_)) == event.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: {
      std::string code = desktop::keyStringForController(event, stick_);
      if (code.empty()) break;
      // As a key, a button or a push of the stick ends a pause and goes no
      // further.
      if (paused_) {
        paused_ = false;
      } else {
        typed = deliver(std::move(code), keys);
      }
      break;
    }
    default:
      break;
  }
  return typed;
}

bool SdlHost::handleKeyDown(const SDL_Event& event, KeyQueue& keys) {
  const SDL_Keysym& key = event.key.keysym;
  swallowText_ = false;
  const desktop::HostKey hostKey = desktop::hostKeyFor(key.sym, key.mod);
  if (hostKey != desktop::HostKey::None) {
    if (!event.key.repeat) handleHostKey(hostKey);
    return false;
  }
  if (paused_) {
    // Any key ends the pause and goes no further, nor does its text.
    if (!desktop::isModifierKey(key.sym)) {
      paused_ = false;
      swallowText_ = true;
    }
    return false;
  }
  std::string code = desktop::keyStringFor(key.scancode, key.sym, key.mod);
  return !code.empty() && deliver(std::move(code), keys);
}

void SdlHost::handleHostKey(desktop::HostKey key) {
  switch (key) {
    case desktop::HostKey::ToggleFullscreen:
      toggleFullscreen();
      break;
    case desktop::HostKey::Faster:
      pacer_.faster();
      break;
    case desktop::HostKey::Slower:
      pacer_.slower();
      break;
    case desktop::HostKey::Pause:
      // Pause again is a key like any other: it ends the pause.
      paused_ = !paused_;
      break;
    case desktop::HostKey::Mute:
      toggleMute();
      break;
    case desktop::HostKey::Screenshot:
      takeScreenshot();
      break;
    case desktop::HostKey::None:
      break;
  }
}

void SdlHost::holdWhilePaused(KeyQueue& keys) {
  if (!paused_ || closed_) return;
  // The machine stands still: no virtual time passes, the tone holds where
  // it is, and the picture stays as it was, redrawn as the window needs.
  if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
  updateTitle();
  if (picture_ != nullptr && (pendingPresent_ || dirty_)) presentNow(*picture_);
  while (paused_ && !closed_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) == 1) handleEvent(event, keys);
    takeSignals();
    if (!notice_.empty() && wallNanos() >= noticeUntil_) setNotice("");
    if (picture_ != nullptr && dirty_) presentNow(*picture_);
  }
  if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
  // The wall clock ran on while virtual time stood still.
  pacer_.resync();
  updateTitle();
}

// ---------------------------------------------------------------------------
// Window keys

void SdlHost::toggleFullscreen() {
  if (foreignWindow_) return;
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  }
  fullscreen_ = !fullscreen_;
  if (desktop::hasWindowManager(window_)) {
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // SDL may go on believing the window is the screen's size; the size it
    // had is put back by hand.
    if (!fullscreen_) SDL_SetWindowSize(window_, windowedW_, windowedH_);
  } else if (fullscreen_) {
    // No one would act on a request for fullscreen: the window covers the
    // screen itself.
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    }
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  dirty_ = true;
}

void SdlHost::toggleMute() {
  muted_ = !muted_;
  if (muted_ && audio_ != 0) {
    SDL_LockAudioDevice(audio_);
    tone_->stop();
    SDL_UnlockAudioDevice(audio_);
  }
  updateTitle();
}

void SdlHost::takeScreenshot() {
  if (picture_ == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  try {
    const std::string folder =
        desktop::screenshotFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"));
    const desktop::Screenshot shot =
        desktop::saveScreenshot(*picture_, options_.look.monitor, folder, local);
    setNotice("screenshot " + shot.picture);
  } catch (const OutputFileError& e) {
    std::fprintf(stderr, "orbiline: %s\n", e.what());
    setNotice("no screenshot");
  }
}

void SdlHost::setNotice(std::string text) {
  notice_ = std::move(text);
  noticeUntil_ = wallNanos() + kNoticeNanos;
  updateTitle();
}

void SdlHost::updateTitle() {
  if (window_ == nullptr || foreignWindow_) return;
  std::string title = "Orbiline";
  std::string states;
  if (paused_) states = "paused";
  if (muted_) states += states.empty() ? "muted" : ", muted";
  if (!states.empty()) title += " (" + states + ")";
  if (!notice_.empty()) title += ": " + notice_;
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

// ---------------------------------------------------------------------------
// Sound and clock

void SdlHost::startTone(double hz, double seconds, std::int64_t) {
  openAudio();
  if (audio_ == 0 || muted_) return;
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
  if (options_.second) return *options_.second;
  const auto now = std::chrono::system_clock::now();
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The second the run saw is fixed once read, so a recording names it.
  options_.second = nearestSecondOfMinute(millis);
  return *options_.second;
}

}  // namespace orbiline

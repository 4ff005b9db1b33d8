#include "hosts/desktop/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/desktop/locale_text.h"
#include "hosts/desktop/quiet_stderr.h"
#include "hosts/desktop/sdl_gl_probe.h"
#include "hosts/desktop/sdl_wayland.h"
#include "hosts/desktop/sdl_x11.h"

namespace orbiline::desktop {

namespace {

// The probe for OpenGL gives up after this long: no answer counts as none.
constexpr int kProbeMillis = 3000;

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

}  // namespace

DesktopWindow::~DesktopWindow() {
  close();
  // What the server still says of the window finds our handler, not SDL's,
  // which it puts back as it shuts down.
  settleFollowedWindow();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open() {
  // The probe's child starts its own SDL, so it runs before ours.
  const bool userRenderer = isSet("SDL_RENDER_DRIVER");
  const bool foreign = options_.root || options_.windowId.has_value();
  // SDL's own start-up would crash there.
  if (seatlessWaylandDisplay()) {
    problem_ =
        "the Wayland display has no seat (no keyboard or pointer), and SDL cannot start there";
    return false;
  }
  const OpenGl gl = userRenderer || foreign ? OpenGl::None : probeOpenGl(kProbeMillis);
  watchXErrors();
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      problem_ = displayProblem();
      return false;
    }
  }
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (isScreenlessDriver(driver) && !driverAskedFor(driver))) {
    SDL_ClearError();
    problem_ = displayProblem();
    return false;
  }
  if (!(foreign ? openForeign() : openOwn()) ||
      !openPresenter(gl == OpenGl::Hardware, userRenderer)) {
    close();
    return false;
  }
  fitToDisplays();
  if (options_.show) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool DesktopWindow::openOwn() {
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const Size size = initialWindowSize(usable.w, usable.h);
  window_ = SDL_CreateWindow("Orbiline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    problem_ = std::string("cannot open a window: ").append(SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, 240);
  followOwnWindow(window_);
  title_ = "Orbiline";
  return true;
}

bool DesktopWindow::openForeign() {
  const std::optional<unsigned long> id =
      options_.windowId ? options_.windowId : screenSaverWindow();
  if (!id) {
    problem_ = "XSCREENSAVER_WINDOW names no window";
    return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, "0x%lx", *id);
  // SDL ends the process on the X error a window that is not there gives.
  if (!windowExists(*id)) {
    problem_ = std::string("there is no window ").append(name);
    return false;
  }
  // SDL takes the X window's id in the place of a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* handle = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*id));
  window_ = SDL_CreateWindowFrom(handle);
  if (window_ == nullptr) {
    problem_ =
        std::string("cannot draw into window ").append(name).append(": ").append(SDL_GetError());
    return false;
  }
  foreign_ = true;
  followForeignWindow(window_);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool DesktopWindow::openPresenter(bool hardwareGl, bool userRenderer) {
  // The window's own surface needs no OpenGL; unless the user says
  // otherwise, SDL must not put one behind it either.
  if (!userRenderer && !hardwareGl) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    presenter_ = makeSurfacePresenter(window_, options_.scale);
    // Wayland gives SDL's windows no surface: shared memory of our own then.
    if (presenter_ == nullptr) presenter_ = makeWaylandPresenter(window_, options_.scale);
  }
  if (presenter_ == nullptr) presenter_ = makeRendererPresenter(window_, options_.scale);
  if (presenter_ == nullptr) {
    problem_ = std::string("cannot draw in a window: ").append(SDL_GetError());
    return false;
  }
  return true;
}

// The display's refresh, and the largest the window may become: twice all
// the screens together, within what the presenter can draw.
void DesktopWindow::fitToDisplays() {
  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refreshNanos_ = 1'000'000'000 / mode.refresh_rate;
  }
  SDL_Rect desktopBounds{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0)
      SDL_UnionRect(&desktopBounds, &bounds, &desktopBounds);
  }
  maxSide_ = largestWindowSide(desktopBounds.w, desktopBounds.h, presenter_->maxTextureSize());
  if (!foreign_) SDL_SetWindowMaximumSize(window_, maxSide_, maxSide_);
}

void DesktopWindow::close() {
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void DesktopWindow::show() {
  // Someone else's window is theirs to show; raising it is not ours either.
  if (window_ == nullptr || foreign_) return;
  SDL_ShowWindow(window_);
  // Fullscreen from the start once the window is up: SDL makes a hidden
  // window fullscreen only when a window manager shows it.
  if (!shownOnce_ && (options_.fullscreen || (options_.show && !options_.window))) {
    toggleFullscreen();
  }
  shownOnce_ = true;
}

void DesktopWindow::hide() {
  if (window_ != nullptr && !foreign_) SDL_HideWindow(window_);
}

void DesktopWindow::toggleFullscreen() {
  if (window_ == nullptr || foreign_) return;
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  }
  fullscreen_ = !fullscreen_;
  if (hasWindowManager(window_)) {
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
}

bool DesktopWindow::sizeWithinCap() {
  if (foreign_) return true;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= maxSide_ && h <= maxSide_) return true;
  SDL_SetWindowSize(window_, std::min(w, maxSide_), std::min(h, maxSide_));
  return false;
}

void DesktopWindow::setTitle(const std::string& title) {
  if (window_ == nullptr || foreign_ || title == title_) return;
  title_ = title;
  // SDL hands X the title in the program's locale, the C locale, which has
  // none of its signs beyond ASCII: X's older name takes it in ASCII, and
  // the name desktops show is given in UTF-8 here.
  SDL_SetWindowTitle(window_, inAscii(title_).c_str());
  // Not on X11 (Wayland): SDL's own title takes UTF-8 as it is.
  if (!setUtf8Name(window_, title_)) SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace orbiline::desktop

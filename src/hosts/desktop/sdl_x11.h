#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

// The few things the desktop host needs to ask the X server itself, which
// SDL does not tell.
namespace orbiline::desktop {

// Whether a window manager runs on the window's screen: one that keeps the
// check window of the Extended Window Manager Hints (EWMH).  Without one, no
// one acts on a request for fullscreen.
bool hasWindowManager(SDL_Window* window);

// The window a screen saver draws into: the one XScreenSaver names in
// XSCREENSAVER_WINDOW, else the root window of the default screen.  Nothing
// when there is no X display, or the variable names no window.
std::optional<unsigned long> screenSaverWindow();

// Whether the X window exists on the default display.
bool windowExists(unsigned long id);

// Puts our handler of X errors in place, before SDL's video starts: SDL
// installs its own over it, which passes every error on to the handler it
// found, and puts that one back as it shuts down, while it still closes its
// connections and hears the errors they had pending.  Ours must be the one
// it finds, or an error about a window already gone would reach Xlib's,
// which ends the process.  Errors about anything but the followed window go
// on to Xlib's.
void watchXErrors();

// Follows a window someone else made, which SDL draws into but does not
// watch: its resizes reach SDL as a window's own do, and its end (it is
// destroyed, or drawing into it fails because it is gone) is noticed by
// foreignWindowGone rather than ending the process, as an X error otherwise
// would.  One window is followed, to the end of the process.
void followForeignWindow(SDL_Window* window);

// The same for the program's own window, whose input SDL already watches:
// an X error about it once it is gone (SDL 2.26, waking its own wait, sends
// an event to a window the user has just had destroyed) is no reason to end
// the process, as Xlib's default handler would.
void followOwnWindow(SDL_Window* window);

// Waits until the X server has answered everything sent about the followed
// window, so an error it gives still finds our handler; before SDL shuts
// down, which puts the handler back that ends the process.
void settleFollowedWindow();

// Whether the followed window has gone, seen in this event (SDL's raw X
// events must be on: SDL_SYSWMEVENT) or in an error since.
bool foreignWindowGone(const SDL_Event* event);

// Sets an X11 window's name as desktops read it (_NET_WM_NAME, UTF-8);
// false when the window is not an X11 window.
bool setUtf8Name(SDL_Window* window, const std::string& name);

// Sends a rectangle of a window's surface to its X window as X itself takes
// pixels, with nothing to wait for: SDL's own update waits for the X server
// to answer every time (a wake-up of the program each), which for the few
// pixels of a blinking cursor costs more than the pixels themselves.
class SurfaceRectangles {
 public:
  // Null unless the window is an X11 window whose surface X can take as it
  // stands (32 bits a pixel in the window's own visual).
  static std::unique_ptr<SurfaceRectangles> of(SDL_Window* window, const SDL_Surface* surface);
  ~SurfaceRectangles();
  SurfaceRectangles(const SurfaceRectangles&) = delete;
  SurfaceRectangles& operator=(const SurfaceRectangles&) = delete;

  // The rectangle of the surface at (x, y), w by h, into the window there.
  bool send(const SDL_Surface* surface, int x, int y, int w, int h);

 private:
  SurfaceRectangles() = default;
  struct Target;
  std::unique_ptr<Target> target_;
};

}  // namespace orbiline::desktop

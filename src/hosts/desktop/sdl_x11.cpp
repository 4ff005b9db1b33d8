#include "hosts/desktop/sdl_x11.h"

#include <SDL_events.h>
#include <SDL_surface.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace orbiline::desktop {

namespace {

// The window a property names, if it names one.
std::optional<Window> windowProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &left, &data);
  std::optional<Window> found;
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return found;
}

std::optional<Display*> displayOf(SDL_Window* window, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  if (xwindow != nullptr) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib reports errors to one handler for the whole process, with nothing of
// ours to pass along; so what it needs to know of the followed window lives
// here, the one place the X server's errors arrive.
struct Followed {
  Display* display = nullptr;
  Window window = None;
  bool gone = false;
  bool watching = false;             // our handler is in place
  XErrorHandler previous = nullptr;  // Xlib's, which ends the process
};
Followed& followed() {
  static Followed state;
  return state;
}

// Requests that only ask about a window.
bool isQuestion(unsigned char requestCode) {
  constexpr std::array<unsigned char, 5> kQuestions = {
      X_GetWindowAttributes, X_GetGeometry, X_QueryTree, X_GetProperty, X_TranslateCoords};
  return std::find(kQuestions.begin(), kQuestions.end(), requestCode) != kQuestions.end();
}

int noticeGoneWindow(Display* display, XErrorEvent* error) {
  Followed& f = followed();
  const bool aboutIt = error->resourceid == f.window &&
                       (error->error_code == BadWindow || error->error_code == BadDrawable ||
                        error->error_code == BadMatch);
  if (aboutIt) {
    f.gone = true;
    return 0;
  }
  // SDL looks round the window in the tree when its size changes (its
  // parent, the parent's place on the screen); as the owner takes its
  // windows down, those may already be gone, or be none.  A question about
  // a window that is not there has no answer, and does no harm.
  if (error->error_code == BadWindow && isQuestion(error->request_code)) return 0;
  return f.previous != nullptr ? f.previous(display, error) : 0;
}

}  // namespace

bool hasWindowManager(SDL_Window* window) {
  Window xwindow = None;
  const std::optional<Display*> display = displayOf(window, &xwindow);
  if (!display) return true;
  const Atom check = XInternAtom(*display, "_NET_SUPPORTING_WM_CHECK", False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(*display, xwindow, &attributes) == 0) return true;
  const std::optional<Window> wm = windowProperty(*display, attributes.root, check);
  // A window manager that has gone leaves its note on the root window, but
  // its check window, which names itself, goes with it.
  if (!wm) return false;
  XSync(*display, False);
  const XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  const std::optional<Window> self = windowProperty(*display, *wm, check);
  XSync(*display, False);
  XSetErrorHandler(previous);
  return self == wm;
}

std::optional<unsigned long> screenSaverWindow() {
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named != nullptr && *named != '\0') {
    char* end = nullptr;
    const unsigned long id = std::strtoul(named, &end, 0);
    if (*end != '\0' || id == 0) return std::nullopt;
    return id;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

bool windowExists(unsigned long id) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(display, id, &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return exists;
}

namespace {

bool follow(SDL_Window* window, Window* xwindow, Display** display) {
  const std::optional<Display*> found = displayOf(window, xwindow);
  if (!found) return false;
  *display = *found;
  Followed& f = followed();
  f.display = *found;
  f.window = *xwindow;
  f.gone = false;
  return true;
}

}  // namespace

void watchXErrors() {
  Followed& f = followed();
  if (f.watching) return;
  f.previous = XSetErrorHandler(noticeGoneWindow);
  f.watching = true;
}

void followForeignWindow(SDL_Window* window) {
  Window xwindow = None;
  Display* display = nullptr;
  if (!follow(window, &xwindow, &display)) return;
  // Selecting structure events takes nothing from the window's owner, who
  // keeps its own; SDL then hears of every resize.
  XSelectInput(display, xwindow, StructureNotifyMask | ExposureMask);
  XSync(display, False);
}

void followOwnWindow(SDL_Window* window) {
  Window xwindow = None;
  Display* display = nullptr;
  follow(window, &xwindow, &display);
}

void settleFollowedWindow() {
  const Followed& f = followed();
  if (f.display != nullptr) XSync(f.display, False);
}

bool foreignWindowGone(const SDL_Event* event) {
  Followed& f = followed();
  if (event != nullptr && event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
      event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == f.window) f.gone = true;
  }
  return f.gone;
}

bool setUtf8Name(SDL_Window* window, const std::string& name) {
  Window xwindow = 0;
  const std::optional<Display*> display = displayOf(window, &xwindow);
  if (!display) return false;
  const Atom property = XInternAtom(*display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(*display, "UTF8_STRING", False);
  XChangeProperty(*display, xwindow, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()),
                  static_cast<int>(name.size()));
  XFlush(*display);
  return true;
}

struct SurfaceRectangles::Target {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
};

std::unique_ptr<SurfaceRectangles> SurfaceRectangles::of(SDL_Window* window,
                                                         const SDL_Surface* surface) {
  Window xwindow = 0;
  const std::optional<Display*> display = displayOf(window, &xwindow);
  if (!display || surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(*display, xwindow, &attributes) == 0) return nullptr;
  // The surface is made in the window's visual; X must read its pixels as
  // the surface holds them.
  const SDL_PixelFormat* format = surface->format;
  if (attributes.visual->red_mask != format->Rmask ||
      attributes.visual->green_mask != format->Gmask ||
      attributes.visual->blue_mask != format->Bmask) {
    return nullptr;
  }
  std::unique_ptr<SurfaceRectangles> sender(new SurfaceRectangles);
  sender->target_ = std::make_unique<Target>(
      Target{*display, xwindow, attributes.visual, attributes.depth, nullptr});
  sender->target_->gc = XCreateGC(*display, xwindow, 0, nullptr);
  return sender;
}

SurfaceRectangles::~SurfaceRectangles() {
  if (target_ && target_->gc != nullptr) XFreeGC(target_->display, target_->gc);
}

bool SurfaceRectangles::send(const SDL_Surface* surface, int x, int y, int w, int h) {
  // An image that only describes the surface's memory: XPutImage copies the
  // rectangle out at once, so nothing is kept and nothing is waited for.
  XImage* image = XCreateImage(
      target_->display, target_->visual, static_cast<unsigned>(target_->depth), ZPixmap, 0,
      static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
      static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (image == nullptr) return false;
  const bool fits = image->bits_per_pixel == 32;
  if (fits) {
    XPutImage(target_->display, target_->window, target_->gc, image, x, y, x, y,
              static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(target_->display);
  }
  image->data = nullptr;  // the surface's, not the image's to free
  XDestroyImage(image);
  return fits;
}

}  // namespace orbiline::desktop

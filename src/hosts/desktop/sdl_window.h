#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_presenter.h"

struct SDL_Window;

namespace orbiline::desktop {

// The window the program is shown in: our own, resizable, in the 4:3 shape
// of the monitor; or someone else's (a screen saver's, the root window, one
// named by its X id), which is drawn into and never managed.  It owns the
// display connection's video side and the presenter that draws into it.
class DesktopWindow {
 public:
  explicit DesktopWindow(const DesktopOptions& options) : options_(options) {}
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Opens the display, the window and a presenter for it; false, with the
  // reason in problem(), when there is no screen to be had.
  bool open();
  // Why no screen could be had, in one line; empty when one could.
  const std::string& problem() const { return problem_; }

  bool isOpen() const { return window_ != nullptr; }
  bool foreign() const { return foreign_; }
  SDL_Window* sdl() const { return window_; }
  Presenter& presenter() { return *presenter_; }
  // One refresh of the display the window is on.
  std::int64_t refreshNanos() const { return refreshNanos_; }

  // Shown for the graphics screen, hidden for the text screen; the first
  // time it is shown it goes fullscreen if asked to.
  void show();
  void hide();
  void toggleFullscreen();
  // Without a window manager nothing holds a window to its largest size;
  // this does, before anything the size of it is made.  False when the
  // window had to be made smaller: it is to be drawn whole once it has.
  bool sizeWithinCap();
  // The title, set only when it changes; someone else's window keeps its own.
  void setTitle(const std::string& title);

 private:
  bool openOwn();
  bool openForeign();
  bool openPresenter(bool hardwareGl, bool userRenderer);
  void fitToDisplays();
  void close();

  const DesktopOptions& options_;
  std::string problem_;
  SDL_Window* window_ = nullptr;
  bool foreign_ = false;
  bool videoStarted_ = false;
  std::unique_ptr<Presenter> presenter_;
  std::int64_t refreshNanos_ = 1'000'000'000 / 60;
  int maxSide_ = 0;
  bool fullscreen_ = false;
  bool shownOnce_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  std::string title_;
};

}  // namespace orbiline::desktop

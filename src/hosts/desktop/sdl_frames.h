#pragma once

#include <cstdint>

#include "hosts/common/look.h"
#include "hosts/desktop/sdl_presenter.h"
#include "hosts/desktop/sdl_window.h"
#include "platform/picture.h"

namespace orbiline::desktop {

// What the window shows, and when: the program's picture through the look,
// at most once a refresh of the display whatever the pace, only when it
// changed (or the look is still easing it), and drawn whole when the window
// has lost what it showed.  Times are wall nanoseconds.
class DesktopFrames {
 public:
  DesktopFrames(DesktopWindow& window, LookSettings look) : window_(window), look_(look) {}

  // The window is open: presents follow its display's refresh.
  void start() { gate_ = PresentGate(window_.refreshNanos()); }

  // The picture at a frame: shown now, or at the next refresh if one was
  // shown too lately.  `blank`: black is shown in its place (the screen
  // saver before its show has begun).  False when there is nothing new to
  // show: the window already shows this picture, as it is to be seen.
  bool offer(const Picture& picture, bool blank, std::int64_t now);
  // A picture waiting for its refresh is shown once the refresh has come.
  void presentDue(std::int64_t now);
  // Shows the picture again if the window lost it (while paused).
  void redrawIfLost(std::int64_t now);

  // A picture waits for the next refresh, which comes at nextPresentAt().
  bool waiting() const { return pending_; }
  std::int64_t nextPresentAt() const { return gate_.opensAt(); }
  // The window was exposed, resized or remade: draw all of it next time.
  void lost() { dirty_ = true; }
  // Someone else's window that was drawn into has gone.
  bool windowGone() const { return windowGone_; }

 private:
  void present(std::int64_t now);

  DesktopWindow& window_;
  Look look_;
  PresentGate gate_{1'000'000'000 / 60};
  const Picture* picture_ = nullptr;  // the program's screen, once it has shown one
  bool blank_ = false;
  bool dirty_ = true;     // the window lost what it showed
  bool pending_ = false;  // a picture waits for the next refresh
  std::uint64_t shownVersion_ = 0;
  bool windowGone_ = false;
  Picture black_;
};

}  // namespace orbiline::desktop

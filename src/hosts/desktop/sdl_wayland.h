#pragma once

#include <memory>

#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_presenter.h"

struct SDL_Window;

namespace orbiline::desktop {

// On Wayland, SDL 2 gives a window no surface of its own: every way it
// offers to draw goes through OpenGL, which on a machine without a graphics
// card is a software rasteriser costing more than a core for the show.  This
// presenter draws as the window's own surface does on X11, into shared
// memory the compositor reads (wl_shm), attached to the window's Wayland
// surface: the scaling done by hand, only the rows that changed copied and
// marked damaged, two buffers so the next picture never waits for the
// compositor to let go of the last.  Null when the window is not on Wayland
// or the compositor offers no shared memory.
std::unique_ptr<Presenter> makeWaylandPresenter(SDL_Window* window, Scale scale);

// Whether SDL would start on a Wayland compositor that offers no seat (no
// keyboard, no pointer, as a headless one may run): SDL 2's Wayland start-up
// crashes there.  True when the display SDL would take is such a Wayland
// display, connected to and asked before SDL is.
bool seatlessWaylandDisplay();

}  // namespace orbiline::desktop

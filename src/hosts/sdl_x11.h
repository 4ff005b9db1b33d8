#pragma once

struct SDL_Window;

// The few things the desktop host needs to ask the X server itself, which
// SDL does not tell.
namespace orbiline::desktop {

// Whether a window manager runs on the window's screen: one that keeps the
// check window of the window manager specification (EWMH).  Without one, no
// one acts on a request for fullscreen.
bool hasWindowManager(SDL_Window* window);

}  // namespace orbiline::desktop

#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The desktop's keyboard as the PC's key strings, and the keys the window
// keeps for itself.
namespace orbiline::desktop {

// Keys the host keeps for itself; the program never sees them.
enum class HostKey { None, ToggleFullscreen, Faster, Slower };

// Alt+Enter and F11 toggle fullscreen; Ctrl+F12 doubles the pace, Ctrl+F11
// halves it back.
HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod);

// The PC key string for a pressed key that brings no text of its own: Enter,
// Backspace, Tab, Esc, the cursor block, F1-F10, Ctrl+letter, Ctrl+Pause.
// "" for every other key (printable keys arrive as text).
std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod);

// Typed text as key strings: one for each printable ASCII character, nothing
// for the rest (the PC's keyboard has no code for them).
std::vector<std::string> keyStringsForText(std::string_view utf8);

}  // namespace orbiline::desktop

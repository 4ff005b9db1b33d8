#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The desktop's keyboard as the PC's key strings, and the keys the window
// keeps for itself.
namespace orbiline::desktop {

// Keys the host keeps for itself; the program never sees them.
enum class HostKey { None, ToggleFullscreen, Faster, Slower, Pause, Mute, Screenshot };

// Alt+Enter and F11 toggle fullscreen; Ctrl+F12 doubles the pace, Ctrl+F11
// halves it back; Pause (without Ctrl, which makes it Ctrl-Break) holds the
// machine still as the PC's did; Ctrl+F8 mutes; Ctrl+F5 takes a screenshot.
HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod);

// Shift, Ctrl, Alt and their kind: pressed alone they are no key to the PC,
// so they do not end a pause.
bool isModifierKey(SDL_Keycode key);

// The PC key string for a pressed key that brings no text of its own: Enter,
// Backspace, Tab, Esc, the cursor block, F1-F10, Ctrl+letter, Ctrl+Pause.
// "" for every other key (printable keys arrive as text).
std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod);

// Typed text as key strings: one for each printable ASCII character, nothing
// for the rest (the PC's keyboard has no code for them).
std::vector<std::string> keyStringsForText(std::string_view utf8);

// The PC key for a game controller's button: the d-pad gives the arrows, A
// Enter, B Esc, X "S" and Y "R" (save and return in play), Start a space.
// "" for the other buttons.
std::string keyStringForButton(SDL_GameControllerButton button);

// The left stick as the arrow keys: pushed well away from the centre along
// an axis it types that arrow once; it types again only after it has come
// back near the centre, so a stick held out does not flood the keyboard.
class StickKeys {
 public:
  static constexpr int kPress = 16000;  // of 32767
  static constexpr int kRelease = 8000;

  // The key an axis movement types, or "".
  std::string move(SDL_GameControllerAxis axis, int value);

 private:
  int x_ = 0;  // -1, 0 or 1: where each axis is held
  int y_ = 0;
};

// The PC key a game controller's event gives, button or stick, or "".
std::string keyStringForController(const SDL_Event& event, StickKeys& stick);

}  // namespace orbiline::desktop

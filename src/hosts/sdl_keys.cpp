/*
 * Turns SDL key codes and typed text into the strings a PC program reads. Cursor, function and
 * keypad keys are matched by scancode, their place on the keyboard, while letters and control keys
 * go by keycode, which follows the layout. hostKeyFor has to be asked before keyStringFor:
 * Alt+Enter is a host key, yet keyStringFor would still return a carriage return for it. Printable
 * characters come through keyStringsForText instead.
 */
#include "hosts/sdl_keys.h"

#include <array>

namespace orbiline::desktop {

namespace {

struct ScanCodeKey {
  SDL_Scancode scancode;
  int code;
};

// The cursor block and the function keys: a zero character and the PC scan
// code.
constexpr std::array kExtendedKeys = {
    ScanCodeKey{SDL_SCANCODE_UP, 72},     ScanCodeKey{SDL_SCANCODE_DOWN, 80},
    ScanCodeKey{SDL_SCANCODE_LEFT, 75},   ScanCodeKey{SDL_SCANCODE_RIGHT, 77},
    ScanCodeKey{SDL_SCANCODE_HOME, 71},   ScanCodeKey{SDL_SCANCODE_END, 79},
    ScanCodeKey{SDL_SCANCODE_PAGEUP, 73}, ScanCodeKey{SDL_SCANCODE_PAGEDOWN, 81},
    ScanCodeKey{SDL_SCANCODE_INSERT, 82}, ScanCodeKey{SDL_SCANCODE_DELETE, 83},
    ScanCodeKey{SDL_SCANCODE_F1, 59},     ScanCodeKey{SDL_SCANCODE_F2, 60},
    ScanCodeKey{SDL_SCANCODE_F3, 61},     ScanCodeKey{SDL_SCANCODE_F4, 62},
    ScanCodeKey{SDL_SCANCODE_F5, 63},     ScanCodeKey{SDL_SCANCODE_F6, 64},
    ScanCodeKey{SDL_SCANCODE_F7, 65},     ScanCodeKey{SDL_SCANCODE_F8, 66},
    ScanCodeKey{SDL_SCANCODE_F9, 67},     ScanCodeKey{SDL_SCANCODE_F10, 68},
};

// The keypad's cursor keys while Num Lock is off; with it on they type digits.
constexpr std::array kKeypadKeys = {
    ScanCodeKey{SDL_SCANCODE_KP_8, 72}, ScanCodeKey{SDL_SCANCODE_KP_2, 80},
    ScanCodeKey{SDL_SCANCODE_KP_4, 75}, ScanCodeKey{SDL_SCANCODE_KP_6, 77},
    ScanCodeKey{SDL_SCANCODE_KP_7, 71}, ScanCodeKey{SDL_SCANCODE_KP_1, 79},
    ScanCodeKey{SDL_SCANCODE_KP_9, 73}, ScanCodeKey{SDL_SCANCODE_KP_3, 81},
    ScanCodeKey{SDL_SCANCODE_KP_0, 82}, ScanCodeKey{SDL_SCANCODE_KP_PERIOD, 83},
};

struct KeyCodeKey {
  SDL_Keycode key;
  char code;
};

constexpr std::array kControlKeys = {
    KeyCodeKey{SDLK_RETURN, '\r'},    KeyCodeKey{SDLK_KP_ENTER, '\r'},
    KeyCodeKey{SDLK_BACKSPACE, '\b'}, KeyCodeKey{SDLK_TAB, '\t'},
    KeyCodeKey{SDLK_ESCAPE, '\x1b'},
};

// Built by count, since a string literal that starts with a zero character would be taken as
// empty. Up becomes the two bytes 0 and 72.
std::string extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

}  // namespace

HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  // Ctrl is looked at first: Ctrl+F11 would otherwise match the plain F11 test below and toggle
  // fullscreen.
  if (ctrl && key == SDLK_F12) return HostKey::Faster;
  if (ctrl && key == SDLK_F11) return HostKey::Slower;
  if (key == SDLK_F11) return HostKey::ToggleFullscreen;
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return HostKey::ToggleFullscreen;
  return HostKey::None;
}

std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  // With Alt held as well, as AltGr can report itself, a letter makes no control character.
  if (ctrl && !alt) {
    // Ctrl+A is 1 and Ctrl+Z is 26, so Ctrl+M gives the same character as Enter, 13.
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key - SDLK_a + 1));
    // Ctrl+Pause is the PC's Ctrl-Break.
    if (scancode == SDL_SCANCODE_PAUSE) return std::string(1, '\x03');
  }
  for (const auto& k : kExtendedKeys) {
    if (k.scancode == scancode) return extended(k.code);
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const auto& k : kKeypadKeys) {
      if (k.scancode == scancode) return extended(k.code);
    }
  }
  for (const auto& k : kControlKeys) {
    if (k.key == key) return std::string(1, k.code);
  }
  return "";
}

std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> keys;
  // Works whether char is signed or not: a byte such as 0xC3 is negative or 195, out of range both
  // ways.
  for (char c : utf8) {
    // Bytes of a multi-byte character are all 0x80 or above.
    if (c >= 32 && c <= 126) keys.emplace_back(1, c);
  }
  return keys;
}
}  // namespace orbiline::desktop

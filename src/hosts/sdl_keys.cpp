#include "hosts/sdl_keys.h"

#include <algorithm>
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

std::string extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

}  // namespace

HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && key == SDLK_F12) return HostKey::Faster;
  if (ctrl && key == SDLK_F11) return HostKey::Slower;
  if (ctrl && key == SDLK_F8) return HostKey::Mute;
  if (ctrl && key == SDLK_F5) return HostKey::Screenshot;
  if (!ctrl && key == SDLK_PAUSE) return HostKey::Pause;
  if (key == SDLK_F11) return HostKey::ToggleFullscreen;
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return HostKey::ToggleFullscreen;
  return HostKey::None;
}

bool isModifierKey(SDL_Keycode key) {
  constexpr std::array kModifiers = {
      SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL,    SDLK_LALT,         SDLK_RALT,
      SDLK_LGUI,   SDLK_RGUI,   SDLK_MODE,  SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK};
  return std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && !alt) {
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
  for (char c : utf8) {
    // Bytes of a multi-byte character are all 0x80 or above.
    if (c >= 32 && c <= 126) keys.emplace_back(1, c);
  }
  return keys;
}
namespace {

struct ButtonKey {
  SDL_GameControllerButton button;
  int scanCode;  // of a key without a character code, or 0
  char code;     // otherwise
};

constexpr std::array kButtonKeys = {
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_UP, 72, 0},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_DOWN, 80, 0},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_LEFT, 75, 0},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 77, 0},
    ButtonKey{SDL_CONTROLLER_BUTTON_A, 0, '\r'},
    ButtonKey{SDL_CONTROLLER_BUTTON_B, 0, '\x1b'},
    ButtonKey{SDL_CONTROLLER_BUTTON_X, 0, 'S'},
    ButtonKey{SDL_CONTROLLER_BUTTON_Y, 0, 'R'},
    ButtonKey{SDL_CONTROLLER_BUTTON_START, 0, ' '},
};

// Where an axis is held after a movement to `value`, from where it was.
int heldAt(int was, int value) {
  if (value >= StickKeys::kPress) return 1;
  if (value <= -StickKeys::kPress) return -1;
  if (value > -StickKeys::kRelease && value < StickKeys::kRelease) return 0;
  return was;  // between the two thresholds nothing changes
}

}  // namespace

std::string keyStringForButton(SDL_GameControllerButton button) {
  for (const auto& b : kButtonKeys) {
    if (b.button == button) return b.scanCode != 0 ? extended(b.scanCode) : std::string(1, b.code);
  }
  return "";
}

std::string StickKeys::move(SDL_GameControllerAxis axis, int value) {
  int* held = axis == SDL_CONTROLLER_AXIS_LEFTX   ? &x_
              : axis == SDL_CONTROLLER_AXIS_LEFTY ? &y_
                                                  : nullptr;
  if (held == nullptr) return "";
  const int now = heldAt(*held, value);
  const int was = *held;
  *held = now;
  if (now == 0 || now == was) return "";
  // Up is negative on the stick's vertical axis.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return extended(now < 0 ? 75 : 77);
  return extended(now < 0 ? 72 : 80);
}

std::string keyStringForController(const SDL_Event& event, StickKeys& stick) {
  if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    return keyStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
  }
  if (event.type == SDL_CONTROLLERAXISMOTION) {
    return stick.move(static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value);
  }
  return "";
}

}  // namespace orbiline::desktop

/*
 * Turns SDL key presses, typed text and controller events into the key strings the PC program
 * reads, and picks out the combinations the window keeps for itself. A key press is offered to
 * hostKeyFor first; if that gives None and no pause is on, keyStringFor looks it up in the tables,
 * while printable characters come separately as text through keyStringsForText. Controller events
 * go to a button table or to StickKeys, whose record of where each axis is held is the one state
 * kept between calls. An empty string means that the event types nothing.
 */
#include "hosts/desktop/sdl_keys.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pc_keys.h"

namespace orbiline::desktop {

namespace {

// Matched by the key's place on the keyboard, so the layout in use does not matter.
struct ScanCodeKey {
  SDL_Scancode scancode;
  std::string_view key;
};

// The cursor block and the function keys, which have no character code.
constexpr std::array kExtendedKeys = {
    ScanCodeKey{SDL_SCANCODE_UP, keys::kUp},
    ScanCodeKey{SDL_SCANCODE_DOWN, keys::kDown},
    ScanCodeKey{SDL_SCANCODE_LEFT, keys::kLeft},
    ScanCodeKey{SDL_SCANCODE_RIGHT, keys::kRight},
    ScanCodeKey{SDL_SCANCODE_HOME, keys::kHome},
    ScanCodeKey{SDL_SCANCODE_END, keys::kEnd},
    ScanCodeKey{SDL_SCANCODE_PAGEUP, keys::kPgUp},
    ScanCodeKey{SDL_SCANCODE_PAGEDOWN, keys::kPgDn},
    ScanCodeKey{SDL_SCANCODE_INSERT, keys::kIns},
    ScanCodeKey{SDL_SCANCODE_DELETE, keys::kDel},
    ScanCodeKey{SDL_SCANCODE_F1, keys::kFunctionKeys[0]},
    ScanCodeKey{SDL_SCANCODE_F2, keys::kFunctionKeys[1]},
    ScanCodeKey{SDL_SCANCODE_F3, keys::kFunctionKeys[2]},
    ScanCodeKey{SDL_SCANCODE_F4, keys::kFunctionKeys[3]},
    ScanCodeKey{SDL_SCANCODE_F5, keys::kFunctionKeys[4]},
    ScanCodeKey{SDL_SCANCODE_F6, keys::kFunctionKeys[5]},
    ScanCodeKey{SDL_SCANCODE_F7, keys::kFunctionKeys[6]},
    ScanCodeKey{SDL_SCANCODE_F8, keys::kFunctionKeys[7]},
    ScanCodeKey{SDL_SCANCODE_F9, keys::kFunctionKeys[8]},
    ScanCodeKey{SDL_SCANCODE_F10, keys::kFunctionKeys[9]},
};

// The keypad's cursor keys while Num Lock is off; with it on they type digits.
constexpr std::array kKeypadKeys = {
    ScanCodeKey{SDL_SCANCODE_KP_8, keys::kUp},   ScanCodeKey{SDL_SCANCODE_KP_2, keys::kDown},
    ScanCodeKey{SDL_SCANCODE_KP_4, keys::kLeft}, ScanCodeKey{SDL_SCANCODE_KP_6, keys::kRight},
    ScanCodeKey{SDL_SCANCODE_KP_7, keys::kHome}, ScanCodeKey{SDL_SCANCODE_KP_1, keys::kEnd},
    ScanCodeKey{SDL_SCANCODE_KP_9, keys::kPgUp}, ScanCodeKey{SDL_SCANCODE_KP_3, keys::kPgDn},
    ScanCodeKey{SDL_SCANCODE_KP_0, keys::kIns},  ScanCodeKey{SDL_SCANCODE_KP_PERIOD, keys::kDel},
};

// Matched by what the key means under the current layout, unlike the scancode tables above.
struct KeyCodeKey {
  SDL_Keycode key;
  std::string_view pcKey;
};

// Keypad Enter stands here and not among the keypad's cursor keys, so it works whether Num Lock is
// on or off.
constexpr std::array kControlKeys = {
    KeyCodeKey{SDLK_RETURN, keys::kEnter},        KeyCodeKey{SDLK_KP_ENTER, keys::kEnter},
    KeyCodeKey{SDLK_BACKSPACE, keys::kBackspace}, KeyCodeKey{SDLK_TAB, keys::kTab},
    KeyCodeKey{SDLK_ESCAPE, keys::kEsc},
};

}  // namespace

// The order counts: Ctrl+F11 has to be tested before the plain F11 below it, or slowing down would
// toggle fullscreen. Ctrl+Pause matches nothing and comes out as None, which lets keyStringFor
// turn it into Ctrl-Break.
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

// The lock keys count as well, so switching Num Lock during a pause leaves the pause on.
bool isModifierKey(SDL_Keycode key) {
  constexpr std::array kModifiers = {
      SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL,    SDLK_LALT,         SDLK_RALT,
      SDLK_LGUI,   SDLK_RGUI,   SDLK_MODE,  SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK};
  return std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

// The Ctrl combinations come first, then the tables by scancode, then those by key code. With Alt
// also down the Ctrl branch is skipped, so Ctrl+Alt+C finds no entry and gives "".
std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && !alt) {
    if (key >= SDLK_a && key <= SDLK_z) {
      // SDL's codes for a to z are the lower-case ASCII letters, so the cast to char loses
      // nothing.
      return std::string(1, keys::controlKey(static_cast<char>(key)));
    }
    // Ctrl+Pause is the PC's Ctrl-Break.
    if (scancode == SDL_SCANCODE_PAUSE) return std::string(keys::kCtrlC);
  }
  for (const auto& k : kExtendedKeys) {
    if (k.scancode == scancode) return std::string(k.key);
  }
  // With Num Lock on, keypad 8 arrives as the text "8"; giving the Up key here too would type two
  // keys for one press.
  if ((mod & KMOD_NUM) == 0) {
    for (const auto& k : kKeypadKeys) {
      if (k.scancode == scancode) return std::string(k.key);
    }
  }
  for (const auto& k : kControlKeys) {
    if (k.key == key) return std::string(k.pcKey);
  }
  return "";
}

std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> keys;
  // Whether char is signed or not, such bytes fail one of the two bounds: they are negative or
  // above 126. So "aé" gives just "a".
  for (char c : utf8) {
    // Bytes of a multi-byte character are all 0x80 or above.
    if (c >= 32 && c <= 126) keys.emplace_back(1, c);
  }
  return keys;
}

namespace {

struct ButtonKey {
  SDL_GameControllerButton button;
  std::string_view key;
};

constexpr std::array kButtonKeys = {
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_UP, keys::kUp},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_DOWN, keys::kDown},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys::kLeft},
    ButtonKey{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keys::kRight},
    ButtonKey{SDL_CONTROLLER_BUTTON_A, keys::kEnter},
    ButtonKey{SDL_CONTROLLER_BUTTON_B, keys::kEsc},
    ButtonKey{SDL_CONTROLLER_BUTTON_X, "S"},
    ButtonKey{SDL_CONTROLLER_BUTTON_Y, "R"},
    ButtonKey{SDL_CONTROLLER_BUTTON_START, " "},
};

// Where an axis is held after a movement to `value`, from where it was.
int heldAt(int was, int value) {
  // Example from rest: 12000 leaves the axis at 0, 16000 makes it 1, back at 12000 or even 8000 it
  // is still 1, and 7999 releases it to 0.
  if (value >= StickKeys::kPress) return 1;
  if (value <= -StickKeys::kPress) return -1;
  if (value > -StickKeys::kRelease && value < StickKeys::kRelease) return 0;
  return was;  // between the two thresholds nothing changes
}

}  // namespace

std::string keyStringForButton(SDL_GameControllerButton button) {
  for (const auto& b : kButtonKeys) {
    if (b.button == button) return std::string(b.key);
  }
  return "";
}

// Each axis keeps its own state, so a diagonal push can type two arrows, one per event. Other
// axes, such as the triggers, give "".
std::string StickKeys::move(SDL_GameControllerAxis axis, int value) {
  int* held = axis == SDL_CONTROLLER_AXIS_LEFTX   ? &x_
              : axis == SDL_CONTROLLER_AXIS_LEFTY ? &y_
                                                  : nullptr;
  if (held == nullptr) return "";
  const int now = heldAt(*held, value);
  // The new position is stored even when no key results, because the return to 0 is what lets the
  // next push type again. A jump straight from 1 to -1 types the opposite arrow at once.
  const int was = *held;
  *held = now;
  if (now == 0 || now == was) return "";
  // Up is negative on the stick's vertical axis.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return std::string(now < 0 ? keys::kLeft : keys::kRight);
  return std::string(now < 0 ? keys::kUp : keys::kDown);
}

// The stick's state moves on even during a pause, since DesktopInput asks for the key before it
// looks at the pause. The push that ends a pause is thus already counted as held and does not type
// later.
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

/*
 * Checks how SDL keyboard, text and game controller input turns into key strings for the program
 * and commands for the host. Keyboard and text cases are plain lookups. Controller events go
 * through keyStringForController together with a StickKeys, which carries the stick's state from
 * one event to the next, so those results depend on the events before them. The last test sends
 * events from a virtual joystick down the same path.
 */
#include "hosts/desktop/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace orbiline::desktop {
namespace {

TEST(DesktopKeys, PressedKeysGiveThePcKeyStrings) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode key;
    std::uint16_t mod;
    std::string_view expected;
  };
  // kFunctionKeys counts from 0, so F10 is entry 9. Num Lock changes the keypad's 8 but not the
  // separate Right arrow, which keeps its string with the lock on.
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, keys::kEnter},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, keys::kEnter},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, keys::kBackspace},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, keys::kTab},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, keys::kEsc},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, keys::kUp},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, keys::kDown},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, keys::kLeft},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM, keys::kRight},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, keys::kHome},
      {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, keys::kEnd},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, keys::kPgUp},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, keys::kPgDn},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, keys::kIns},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, keys::kDel},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, keys::kFunctionKeys[0]},
      {SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, keys::kFunctionKeys[4]},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, keys::kFunctionKeys[9]},
      // The keypad's cursor keys only while Num Lock is off.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, keys::kUp},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, keys::kDel},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, ""},
      // Ctrl+letter by the letter the layout puts there; Ctrl+Pause is Ctrl-Break.
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, keys::kCtrlC},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL, "\x01"},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "\x1a"},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, keys::kCtrlC},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, ""},
      // Printable keys come as text; Ctrl+Alt is AltGr on some systems.
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, ""},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ""},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_RALT, ""},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, ""},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyStringFor(c.scancode, c.key, c.mod), c.expected)
        << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
  }
}

TEST(DesktopKeys, FullscreenAndPaceKeysStayWithTheHost) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    HostKey expected;
  };
  // Ctrl+Pause has to stay None here because keyStringFor turns it into Ctrl-C; as a host command
  // too, one press would have two effects. Shift does not take Pause from the host, while F5 and
  // F8 need Ctrl to reach it.
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, HostKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, HostKey::ToggleFullscreen},
      {SDLK_F12, KMOD_LCTRL, HostKey::Faster},
      {SDLK_F11, KMOD_RCTRL, HostKey::Slower},
      {SDLK_PAUSE, KMOD_NONE, HostKey::Pause},
      {SDLK_PAUSE, KMOD_LSHIFT, HostKey::Pause},
      {SDLK_F8, KMOD_LCTRL, HostKey::Mute},
      {SDLK_F5, KMOD_RCTRL, HostKey::Screenshot},
      // Ctrl+Pause is Ctrl-Break, F5 and F8 alone the program's own keys.
      {SDLK_PAUSE, KMOD_LCTRL, HostKey::None},
      {SDLK_F5, KMOD_NONE, HostKey::None},
      {SDLK_F8, KMOD_LSHIFT, HostKey::None},
      {SDLK_RETURN, KMOD_NONE, HostKey::None},
      {SDLK_F12, KMOD_NONE, HostKey::None},
      {SDLK_F10, KMOD_LCTRL, HostKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostKeyFor(c.key, c.mod), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

TEST(DesktopKeys, ModifiersAloneAreNoKey) {
  // Caps Lock counts as a modifier although it toggles, and Pause counts as a real key although it
  // types no string by itself.
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_RGUI, SDLK_CAPSLOCK}) {
    EXPECT_TRUE(isModifierKey(key)) << SDL_GetKeyName(key);
  }
  for (SDL_Keycode key : {SDLK_a, SDLK_SPACE, SDLK_ESCAPE, SDLK_UP, SDLK_PAUSE, SDLK_F1}) {
    EXPECT_FALSE(isModifierKey(key)) << SDL_GetKeyName(key);
  }
}

TEST(DesktopKeys, TextKeepsPrintableAsciiOnly) {
  // In the second text below both bytes of the accented letter have to go, not just the first. The
  // x also ends the hex escape before it; a letter from a to f there would be read as part of the
  // escape.
  EXPECT_EQ(keyStringsForText("aZ~ 0"), (std::vector<std::string>{"a", "Z", "~", " ", "0"}));
  // A multi-byte character and the delete character have no PC code.
  EXPECT_EQ(keyStringsForText("\xc3\xa9x\x7f"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(keyStringsForText("").empty());
}

// SDL_Event is a union, so type has to match the member that is filled in.
SDL_Event buttonDown(SDL_GameControllerButton button) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// The value is narrowed to 16 bits, so callers must keep it within -32768 to 32767, the full range
// of an SDL axis.
SDL_Event axis(SDL_GameControllerAxis which, int value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(which);
  e.caxis.value = static_cast<Sint16>(value);
  return e;
}

TEST(ControllerKeys, ButtonsGiveThePlayKeys) {
  struct Case {
    SDL_GameControllerButton button;
    std::string expected;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, std::string(keys::kUp)},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, std::string(keys::kDown)},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, std::string(keys::kLeft)},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, std::string(keys::kRight)},
      {SDL_CONTROLLER_BUTTON_A, "\r"},
      {SDL_CONTROLLER_BUTTON_B, "\x1b"},
      {SDL_CONTROLLER_BUTTON_X, "S"},
      {SDL_CONTROLLER_BUTTON_Y, "R"},
      {SDL_CONTROLLER_BUTTON_START, " "},
      {SDL_CONTROLLER_BUTTON_BACK, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
      {SDL_CONTROLLER_BUTTON_GUIDE, ""},
  };
  // Each button is checked twice, by direct lookup and as an event, so the two paths cannot drift
  // apart.
  StickKeys stick;
  for (const Case& c : cases) {
    EXPECT_EQ(keyStringForButton(c.button), c.expected) << c.button;
    EXPECT_EQ(keyStringForController(buttonDown(c.button), stick), c.expected) << c.button;
  }
}

TEST(ControllerKeys, StickTypesAnArrowOncePerPush) {
  // Each movement of the left stick and the key it types: a push past the
  // threshold types once; drifting back part way or on out types nothing; it
  // must come near the centre before the same push types again.
  struct Step {
    SDL_GameControllerAxis axis;
    int value;
    std::string expected;
  };
  // The order matters, since stick carries over. After the first Right nothing is typed until 2000
  // releases it. Going straight from 20000 to -20000 types Left with no stop at the centre. Up is
  // typed while X is still held left, so one axis does not block the other. The steps put the
  // threshold above 12000 and no higher than 17000, and the release point between 2000 and 12000.
  // Negative Y is up.
  const Step steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 12000, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, std::string(keys::kRight)},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 12000, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 2000, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, std::string(keys::kRight)},
      {SDL_CONTROLLER_AXIS_LEFTX, -20000, std::string(keys::kLeft)},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, std::string(keys::kUp)},
      {SDL_CONTROLLER_AXIS_LEFTY, 0, ""},
      {SDL_CONTROLLER_AXIS_LEFTY, 17000, std::string(keys::kDown)},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, ""},
  };
  StickKeys stick;
  int n = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(keyStringForController(axis(s.axis, s.value), stick), s.expected)
        << "step " << n << ": axis " << s.axis << " to " << s.value;
    ++n;
  }
}

TEST(ControllerKeys, VirtualControllerDrivesThePlayKeys) {
  // A real SDL game controller, as a virtual joystick: its events go through
  // the same mapping as a plugged-in pad's.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // The pad gets an axis and a button for each number in SDL's controller enums, and no hats, so
  // the directional pad arrives as buttons and the enum values serve as joystick indices below.
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_GameController* pad = SDL_GameControllerOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  // The virtual setters take the joystick, not the controller. The pointer belongs to pad and must
  // not be used once pad is closed.
  SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
  StickKeys stick;
  // Virtual changes become events when the joysticks are updated, so the update comes before the
  // queue is drained. stick is captured by reference so that a push is remembered from one call to
  // the next.
  const auto typed = [&] {
    SDL_JoystickUpdate();
    std::vector<std::string> keys;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      std::string key = keyStringForController(event, stick);
      if (!key.empty()) keys.push_back(key);
    }
    return keys;
  };
  typed();  // the pad's arrival
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(typed(), std::vector<std::string>{"\r"});
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);  // a release types nothing
  // The release above is not collected by itself: both changes come out of the next call, and the
  // arrow alone is expected.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  EXPECT_EQ(typed(), std::vector<std::string>{std::string(keys::kLeft)});
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_EQ(typed(), std::vector<std::string>{std::string(keys::kDown)});
  // The axis only moves further out past the threshold, so the button's key is the one result
  // expected.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 31000);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
  EXPECT_EQ(typed(), std::vector<std::string>{"R"});
  // The pad is closed before its device is detached, and the subsystem goes last because both
  // calls need it.
  SDL_GameControllerClose(pad);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace orbiline::desktop

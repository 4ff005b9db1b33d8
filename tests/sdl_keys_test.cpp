#include "hosts/sdl_keys.h"

#include <SDL_keyboard.h>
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
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, HostKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, HostKey::ToggleFullscreen},
      {SDLK_F12, KMOD_LCTRL, HostKey::Faster},
      {SDLK_F11, KMOD_RCTRL, HostKey::Slower},
      {SDLK_RETURN, KMOD_NONE, HostKey::None},
      {SDLK_F12, KMOD_NONE, HostKey::None},
      {SDLK_F10, KMOD_LCTRL, HostKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostKeyFor(c.key, c.mod), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

TEST(DesktopKeys, TextKeepsPrintableAsciiOnly) {
  EXPECT_EQ(keyStringsForText("aZ~ 0"), (std::vector<std::string>{"a", "Z", "~", " ", "0"}));
  // A multi-byte character and the delete character have no PC code.
  EXPECT_EQ(keyStringsForText("\xc3\xa9x\x7f"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(keyStringsForText("").empty());
}

}  // namespace
}  // namespace orbiline::desktop

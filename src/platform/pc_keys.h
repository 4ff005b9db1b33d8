#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The PC's keys as the program sees them, written down once for the program,
// every host and the key scripts.  A key string is "" for no key, one
// character for a key with a character code, and a zero character followed
// by the scan code for a key without one (the cursor block, F1-F10).
namespace orbiline::keys {

// Both are constexpr, made when the program is compiled; the check below
// takes a variable template for one that may be made at start-up.
namespace detail {
template <int kScanCode>
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
inline constexpr char kExtendedBytes[2] = {'\0', static_cast<char>(kScanCode)};
}  // namespace detail

// The key string of a key without a character code.
template <int kScanCode>
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
inline constexpr std::string_view kExtended{detail::kExtendedBytes<kScanCode>, 2};

inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEsc = "\x1b";
// Ctrl-C, and Ctrl-Break, which the PC's keyboard reports the same way.
inline constexpr std::string_view kCtrlC = "\x03";

inline constexpr std::string_view kUp = kExtended<72>;
inline constexpr std::string_view kDown = kExtended<80>;
inline constexpr std::string_view kLeft = kExtended<75>;
inline constexpr std::string_view kRight = kExtended<77>;
inline constexpr std::string_view kHome = kExtended<71>;
inline constexpr std::string_view kEnd = kExtended<79>;
inline constexpr std::string_view kPgUp = kExtended<73>;
inline constexpr std::string_view kPgDn = kExtended<81>;
inline constexpr std::string_view kIns = kExtended<82>;
inline constexpr std::string_view kDel = kExtended<83>;

inline constexpr std::array<std::string_view, 10> kFunctionKeys = {
    kExtended<59>, kExtended<60>, kExtended<61>, kExtended<62>, kExtended<63>,
    kExtended<64>, kExtended<65>, kExtended<66>, kExtended<67>, kExtended<68>,
};

// Every key that has a name rather than a character, under the name a key
// script gives it in braces.
struct NamedKey {
  std::string_view name;
  std::string_view key;
};

inline constexpr std::array kNamedKeys = {
    NamedKey{"Enter", kEnter},
    NamedKey{"Esc", kEsc},
    NamedKey{"Backspace", kBackspace},
    NamedKey{"Tab", kTab},
    NamedKey{"Del", kDel},
    NamedKey{"Ins", kIns},
    NamedKey{"Home", kHome},
    NamedKey{"End", kEnd},
    NamedKey{"PgUp", kPgUp},
    NamedKey{"PgDn", kPgDn},
    NamedKey{"Up", kUp},
    NamedKey{"Down", kDown},
    NamedKey{"Left", kLeft},
    NamedKey{"Right", kRight},
    NamedKey{"F1", kFunctionKeys[0]},
    NamedKey{"F2", kFunctionKeys[1]},
    NamedKey{"F3", kFunctionKeys[2]},
    NamedKey{"F4", kFunctionKeys[3]},
    NamedKey{"F5", kFunctionKeys[4]},
    NamedKey{"F6", kFunctionKeys[5]},
    NamedKey{"F7", kFunctionKeys[6]},
    NamedKey{"F8", kFunctionKeys[7]},
    NamedKey{"F9", kFunctionKeys[8]},
    NamedKey{"F10", kFunctionKeys[9]},
    NamedKey{"Ctrl-C", kCtrlC},
    NamedKey{"Ctrl-Break", kCtrlC},
};

// The key of that name, if there is one.
constexpr std::optional<std::string_view> namedKey(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

// Ctrl with a letter gives the letter's place in the alphabet, 1 to 26.
constexpr char controlKey(char letter) {
  return static_cast<char>((letter >= 'a' ? letter - 'a' : letter - 'A') + 1);
}

// Ctrl with a letter by its name, "Ctrl-A" to "Ctrl-Z" (capitals, as key
// scripts and the page name them): the letter's code.
constexpr std::optional<char> controlKeyNamed(std::string_view name) {
  constexpr std::string_view kCtrl = "Ctrl-";
  if (name.size() != kCtrl.size() + 1 || !name.starts_with(kCtrl)) return std::nullopt;
  const char letter = name.back();
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return controlKey(letter);
}

// The key string for any scan code, for generators of arbitrary keys.
inline std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace orbiline::keys

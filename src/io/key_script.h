#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orbiline {

// A key string as pollKey returns it: one character, or a zero character and
// a scan code; held in place, so a step of a script needs no allocation.
class ScriptKey {
 public:
  static constexpr std::size_t kMaxLength = 2;

  ScriptKey() = default;
  // Implicit, as a key is its string.  Throws std::length_error for more
  // than two characters, which no key has.
  ScriptKey(std::string_view key);
  ScriptKey(const std::string& key) : ScriptKey(std::string_view(key)) {}
  ScriptKey(const char* key) : ScriptKey(std::string_view(key)) {}

  std::string_view view() const { return {chars_, length_}; }
  operator std::string() const { return std::string(view()); }

  friend bool operator==(const ScriptKey& a, const ScriptKey& b) { return a.view() == b.view(); }

 private:
  char chars_[kMaxLength] = {};
  std::uint8_t length_ = 0;
};

// One step of a key script: a key typed, a pause before the next key, or the
// window being closed.  Sixteen bytes, since a long script holds millions.
struct ScriptStep {
  enum class Kind : std::uint8_t { Key, Pause, Close };
  Kind kind = Kind::Key;
  ScriptKey key;         // Kind::Key: the key string as pollKey returns it
  double seconds = 0.0;  // Kind::Pause: virtual seconds before the next key
  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};
static_assert(sizeof(ScriptStep) <= 16);

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest key script taken, in bytes of text: far more than any run can
// type (a key a poll), and small enough that its steps fit in memory.
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;

// Keys as typed, with names in braces: {Enter} {Esc} {Backspace} {Tab} {Del}
// {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F10}
// {Ctrl-A}..{Ctrl-Z} {Ctrl-Break} {pause:N} {close}, and {{ for a brace;
// line breaks are ignored, and so is a comment, {# text}.  At most
// kMaxKeyScriptBytes.  Throws KeyScriptError with a one-line message naming
// the problem.
std::vector<ScriptStep> parseKeyScript(std::string_view script);

// A key string as a key script writes it: the character itself, {{ for a
// brace, or its name in braces.  "" for a string no key gives.
std::string keyScriptText(std::string_view key);

// The clock second a recorded script was made at, from its first line when
// that is the comment "{# second N ...}".
std::optional<int> recordedSecond(std::string_view script);

}  // namespace orbiline

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orbiline {

// One step of a key script: a key typed, a pause before the next key, or the
// window being closed.
struct ScriptStep {
  enum class Kind { Key, Pause, Close };
  Kind kind = Kind::Key;
  std::string key;       // Kind::Key: the key string as pollKey returns it
  double seconds = 0.0;  // Kind::Pause: virtual seconds before the next key
  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keys as typed, with names in braces: {Enter} {Esc} {Backspace} {Tab} {Del}
// {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F10}
// {Ctrl-A}..{Ctrl-Z} {Ctrl-Break} {pause:N} {close}, and {{ for a brace;
// line breaks are ignored, and so is a comment, {# text}.  Throws
// KeyScriptError with a one-line message naming the problem.
std::vector<ScriptStep> parseKeyScript(std::string_view script);

// A key string as a key script writes it: the character itself, {{ for a
// brace, or its name in braces.  "" for a string no key gives.
std::string keyScriptText(std::string_view key);

// The clock second a recorded script was made at, from its first line when
// that is the comment "{# second N ...}".
std::optional<int> recordedSecond(std::string_view script);

}  // namespace orbiline

/*
 * Turns a key script into steps in one pass from left to right, each branch moving the index past
 * what it has read. Text in braces goes to parseName, which tries key names first, then close,
 * then a pause. The first problem throws, so the caller gets the steps of the whole script or
 * none.
 */
#include "hosts/key_script.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/pc_keys.h"

namespace orbiline {

namespace {

ScriptStep parseName(std::string_view name, std::size_t at) {
  if (const std::optional<std::string_view> key = keys::namedKey(name)) {
    return ScriptStep{ScriptStep::Kind::Key, std::string(*key), 0.0};
  }
  if (name == "close") return ScriptStep{ScriptStep::Kind::Close, {}, 0.0};
  constexpr std::string_view kPause = "pause:";
  if (name.substr(0, kPause.size()) == kPause) {
    const std::string_view number = name.substr(kPause.size());
    double seconds = -1;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    // The number must fill the whole text: from_chars stops quietly at the x of "2x", and reads
    // "inf" and "nan" as valid numbers.
    if (ec != std::errc{} || end != number.data() + number.size() || !std::isfinite(seconds) ||
        seconds < 0) {
      throw KeyScriptError("key script: bad pause length '" + std::string(number) +
                           "' at character " + std::to_string(at + 1));
    }
    return ScriptStep{ScriptStep::Kind::Pause, {}, seconds};
  }
  throw KeyScriptError("key script: unknown key name {" + std::string(name) + "} at character " +
                       std::to_string(at + 1));
}

}  // namespace

std::vector<ScriptStep> parseKeyScript(std::string_view script) {
  std::vector<ScriptStep> steps;
  for (std::size_t i = 0; i < script.size();) {
    const char ch = script[i];
    // Tested before the single brace, which would otherwise take the second one as part of a name.
    if (ch == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      steps.push_back(ScriptStep{ScriptStep::Kind::Key, "{", 0.0});
      i += 2;
    } else if (ch == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        throw KeyScriptError("key script: '{' at character " + std::to_string(i + 1) +
                             " is never closed");
      }
      // For {Esc} at index 0, close is 4, the name is the three characters from index 1, and
      // reading goes on at 5.
      steps.push_back(parseName(script.substr(i + 1, close - i - 1), i));
      i = close + 1;
    } else if (ch == '\n' || ch == '\r') {
      ++i;  // line breaks only lay out a script file; Enter is {Enter}
    } else if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) {
      // A tab or any byte of a multi-byte UTF-8 character ends up here.
      throw KeyScriptError("key script: character " + std::to_string(i + 1) +
                           " is not a printable key; name it in braces");
    } else {
      steps.push_back(ScriptStep{ScriptStep::Kind::Key, std::string(1, ch), 0.0});
      ++i;
    }
  }
  return steps;
}

}  // namespace orbiline

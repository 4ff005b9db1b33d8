/*
 * Reads the text of a key script into steps, and writes single keys back as script text.
 * scanScript holds the whole grammar and passes each step to a callback, leaving names in braces
 * to parseName; parseKeyScript runs it twice, once to count and once to store. Error messages give
 * positions counted from 1, while the code counts from 0.
 */
#include "io/key_script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "io/command_line.h"
#include "platform/pc_keys.h"

namespace orbiline {

// The length is checked before the copy, as chars_ has room for two. It is stored rather than
// found from a closing zero, because the first character of a key may itself be zero.
ScriptKey::ScriptKey(std::string_view key) {
  if (key.size() > kMaxLength) throw std::length_error("a key string has at most two characters");
  key.copy(chars_, key.size());
  length_ = static_cast<std::uint8_t>(key.size());
}

namespace {

// `at` is the place of the opening brace in the script, used only for messages.
ScriptStep parseName(std::string_view name, std::size_t at) {
  if (const std::optional<std::string_view> key = keys::namedKey(name)) {
    return ScriptStep{ScriptStep::Kind::Key, *key, 0.0};
  }
  if (const std::optional<char> control = keys::controlKeyNamed(name)) {
    // The view points at a local, which is fine because ScriptKey copies the character into the
    // step.
    return ScriptStep{ScriptStep::Kind::Key, std::string_view(&*control, 1), 0.0};
  }
  if (name == "close") return ScriptStep{ScriptStep::Kind::Close, {}, 0.0};
  constexpr std::string_view kPause = "pause:";
  if (name.substr(0, kPause.size()) == kPause) {
    const std::string_view number = name.substr(kPause.size());
    double seconds = -1;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    // The whole of the rest must be a finite number, zero or more: "pause:1.5" waits 1.5 seconds,
    // while "pause:", "pause:2s" and "pause:inf" are refused.
    if (ec != std::errc{} || end != number.data() + number.size() || !std::isfinite(seconds) ||
        seconds < 0) {
      throw KeyScriptError("key script: bad pause length '" + cli::quotedForError(number) +
                           "' at character " + std::to_string(at + 1));
    }
    return ScriptStep{ScriptStep::Kind::Pause, {}, seconds};
  }
  throw KeyScriptError("key script: unknown key name {" + cli::quotedForError(name) +
                       "} at character " + std::to_string(at + 1));
}

// Hands each step of the script to `emit` in order; throws KeyScriptError.
template <typename Emit>
void scanScript(std::string_view script, Emit emit) {
  // The loop does not advance i itself, so each branch that does not throw must move past what it
  // read.
  for (std::size_t i = 0; i < script.size();) {
    const char ch = script[i];
    // Tested before a single brace, so "{{Enter}" is a typed brace followed by the plain
    // characters "Enter}".
    if (ch == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      emit(ScriptStep{ScriptStep::Kind::Key, "{", 0.0});
      i += 2;
    } else if (ch == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        throw KeyScriptError("key script: '{' at character " + std::to_string(i + 1) +
                             " is never closed");
      }
      // A comment is passed over without a step. It ends at the first '}', so it cannot hold one
      // in its text.
      if (script[i + 1] != '#') emit(parseName(script.substr(i + 1, close - i - 1), i));
      i = close + 1;
    } else if (ch == '\n' || ch == '\r') {
      ++i;  // line breaks only lay out a script file; Enter is {Enter}
    } else if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) {
      throw KeyScriptError("key script: character " + std::to_string(i + 1) +
                           " is not a printable key; name it in braces");
    } else {
      emit(ScriptStep{ScriptStep::Kind::Key, std::string_view(&ch, 1), 0.0});
      ++i;
    }
  }
}

}  // namespace

std::vector<ScriptStep> parseKeyScript(std::string_view script) {
  if (script.size() > kMaxKeyScriptBytes) {
    throw KeyScriptError("key script: longer than the limit of " +
                         std::to_string(kMaxKeyScriptBytes >> 20) + " MB (" +
                         std::to_string(kMaxKeyScriptBytes) + " bytes)");
  }
  // Counted first, so a long script's steps take exactly their room and not
  // twice that while a growing vector moves.
  std::size_t count = 0;
  // This pass also finds any error in the script, before room for the steps is taken. Both passes
  // see the same text, so the count is exact.
  scanScript(script, [&](const ScriptStep&) { ++count; });
  std::vector<ScriptStep> steps;
  steps.reserve(count);
  scanScript(script, [&](const ScriptStep& step) { steps.push_back(step); });
  return steps;
}

std::string keyScriptText(std::string_view key) {
  if (key == "{") return "{{";
  if (key.size() == 1 && key[0] >= 32 && key[0] <= 126) return std::string(key);
  // A named key before the Ctrl letter that gives the same code (Ctrl-M is
  // Enter), and the first of two names (Ctrl-C before Ctrl-Break).
  for (const keys::NamedKey& named : keys::kNamedKeys) {
    if (named.key == key) return std::string("{").append(named.name).append("}");
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // The size is tested first, so an empty key never has its first character read.
    if (key.size() == 1 && key[0] == keys::controlKey(letter)) {
      return std::string("{Ctrl-") + letter + "}";
    }
  }
  return "";
}

// Looks only at the very start of the script: "{# second 42 ..." gives 42. Anything else gives
// nothing rather than an error.
std::optional<int> recordedSecond(std::string_view script) {
  constexpr std::string_view kHead = "{# second ";
  if (script.substr(0, kHead.size()) != kHead) return std::nullopt;
  const std::string_view rest = script.substr(kHead.size());
  int second = -1;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), second);
  // The number must be followed by a space, a colon or the closing brace, so "{# second 7" cut
  // short and "{# second 7x}" give nothing. The test against the end of the text comes before
  // `end` is read.
  const bool ended =
      end != rest.data() + rest.size() && (*end == ' ' || *end == ':' || *end == '}');
  if (ec != std::errc{} || !ended || second < 0 || second > 59) return std::nullopt;
  return second;
}

}  // namespace orbiline

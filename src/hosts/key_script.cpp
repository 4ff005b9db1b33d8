#include "hosts/key_script.h"

#include <charconv>
#include <cmath>
#include <map>

#include "platform/keyboard.h"

namespace orbiline {

namespace {

const std::map<std::string, std::string, std::less<>>& namedKeys() {
  static const std::map<std::string, std::string, std::less<>> table = [] {
    std::map<std::string, std::string, std::less<>> t{
        {"Enter", keys::kEnter},     {"Esc", keys::kEsc},     {"Backspace", keys::kBackspace},
        {"Tab", keys::kTab},         {"Del", keys::kDel},     {"Ins", keys::kIns},
        {"Home", keys::kHome},       {"End", keys::kEnd},     {"PgUp", keys::kPgUp},
        {"PgDn", keys::kPgDn},       {"Up", keys::kUp},       {"Down", keys::kDown},
        {"Left", keys::kLeft},       {"Right", keys::kRight}, {"Ctrl-C", keys::kCtrlC},
        {"Ctrl-Break", keys::kCtrlC}};
    for (int n = 1; n <= 10; ++n) t.emplace("F" + std::to_string(n), keys::function(n));
    for (char c = 'A'; c <= 'Z'; ++c) {
      t.emplace(std::string("Ctrl-") + c, std::string(1, static_cast<char>(c - 'A' + 1)));
    }
    return t;
  }();
  return table;
}

ScriptStep parseName(std::string_view name, std::size_t at) {
  if (auto it = namedKeys().find(name); it != namedKeys().end()) {
    return ScriptStep{ScriptStep::Kind::Key, it->second, 0.0};
  }
  if (name == "close") return ScriptStep{ScriptStep::Kind::Close, {}, 0.0};
  constexpr std::string_view kPause = "pause:";
  if (name.substr(0, kPause.size()) == kPause) {
    const std::string_view number = name.substr(kPause.size());
    double seconds = -1;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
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
    if (ch == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      steps.push_back(ScriptStep{ScriptStep::Kind::Key, "{", 0.0});
      i += 2;
    } else if (ch == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        throw KeyScriptError("key script: '{' at character " + std::to_string(i + 1) +
                             " is never closed");
      }
      if (script[i + 1] != '#') steps.push_back(parseName(script.substr(i + 1, close - i - 1), i));
      i = close + 1;
    } else if (ch == '\n' || ch == '\r') {
      ++i;  // line breaks only lay out a script file; Enter is {Enter}
    } else if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) {
      throw KeyScriptError("key script: character " + std::to_string(i + 1) +
                           " is not a printable key; name it in braces");
    } else {
      steps.push_back(ScriptStep{ScriptStep::Kind::Key, std::string(1, ch), 0.0});
      ++i;
    }
  }
  return steps;
}

std::string keyScriptText(std::string_view key) {
  if (key == "{") return "{{";
  if (key.size() == 1 && key[0] >= 32 && key[0] <= 126) return std::string(key);
  // The plain names before the Ctrl letters that give the same code
  // (Ctrl-M is Enter), and Ctrl-C before its other name, Ctrl-Break.
  const std::string_view preferred[] = {"Enter", "Backspace", "Tab", "Esc", "Ctrl-C"};
  for (std::string_view name : preferred) {
    if (namedKeys().find(name)->second == key) return "{" + std::string(name) + "}";
  }
  for (const auto& [name, code] : namedKeys()) {
    if (code == key) return "{" + name + "}";
  }
  return "";
}

std::optional<int> recordedSecond(std::string_view script) {
  constexpr std::string_view kHead = "{# second ";
  if (script.substr(0, kHead.size()) != kHead) return std::nullopt;
  const std::string_view rest = script.substr(kHead.size());
  int second = -1;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), second);
  const bool ended =
      end != rest.data() + rest.size() && (*end == ' ' || *end == ':' || *end == '}');
  if (ec != std::errc{} || !ended || second < 0 || second > 59) return std::nullopt;
  return second;
}

}  // namespace orbiline

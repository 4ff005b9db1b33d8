/*
 * Checks the text form of key scripts in both directions. parseKeyScript turns text into steps
 * (keys, pauses, a close) or throws a KeyScriptError, keyScriptText writes one key back as text,
 * and recordedSecond reads a number from a comment at the start of a script. Most tests are tables
 * of input and expected result, with the small builders below making the steps to compare against.
 */
#include "io/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace orbiline {
namespace {

// Takes the string the program receives, not the name in braces: Enter is "\r" here.
ScriptStep key(std::string k) { return ScriptStep{ScriptStep::Kind::Key, std::move(k), 0.0}; }
// The length is in seconds and is compared exactly, which works because the tables use values such
// as 1.5 and 0.25 that a double holds without rounding.
ScriptStep pause(double s) { return ScriptStep{ScriptStep::Kind::Pause, {}, s}; }
ScriptStep closeStep() { return ScriptStep{ScriptStep::Kind::Close, {}, 0.0}; }

TEST(KeyScript, EveryNamedKeyGivesItsKeyString) {
  // Walks the program's own table of names, so a key added there is tested without a change here.
  for (const keys::NamedKey& named : keys::kNamedKeys) {
    const std::string name = std::string("{").append(named.name).append("}");
    EXPECT_EQ(parseKeyScript(name), std::vector<ScriptStep>{key(std::string(named.key))}) << name;
  }
  // And Ctrl with each letter, by its capital.
  EXPECT_EQ(parseKeyScript("{Ctrl-A}{Ctrl-M}{Ctrl-Z}"),
            (std::vector<ScriptStep>{key("\x01"), key("\r"), key("\x1a")}));
}

TEST(KeyScript, MixesTypedCharactersNamesPausesAndClose) {
  // A doubled brace stands for one typed brace and is consumed first, so "{{Enter}" is seven plain
  // keys and not Enter. A comment ends at the first closing brace, whatever it holds: "{#{x}y"
  // leaves just "y".
  const struct {
    const char* script;
    std::vector<ScriptStep> steps;
  } table[] = {
      {"", {}},
      {"1{Enter}", {key("1"), key("\r")}},
      {"a b", {key("a"), key(" "), key("b")}},
      {"{{", {key("{")}},
      {"{{Enter}", {key("{"), key("E"), key("n"), key("t"), key("e"), key("r"), key("}")}},
      {"}", {key("}")}},
      {"x{pause:1.5}y", {key("x"), pause(1.5), key("y")}},
      {"{pause:0}", {pause(0)}},
      {"{pause:2}{pause:.25}", {pause(2), pause(0.25)}},
      {"{Esc}{close}", {key("\x1b"), closeStep()}},
      // Line breaks only lay out a script file, and comments are for people.
      {"1\n{Enter}\r\n5", {key("1"), key("\r"), key("5")}},
      {"{# second 7: the keys}\n2{#}{Enter}", {key("2"), key("\r")}},
      {"{#{x}y", {key("y")}},
  };
  for (const auto& row : table) {
    EXPECT_EQ(parseKeyScript(row.script), row.steps) << row.script;
  }
}

TEST(KeyScript, RefusesBadScriptsWithAMessageNamingTheProblem) {
  // Positions count from 1 and point at the opening brace, so the bad name in "12{Entr}" is at
  // character 3. Quoted text is cut after 40 characters and marked with dots, and bytes that are
  // not printable ASCII appear as \x and two hex digits. A length like 1e999 does not fit a double
  // and is refused just as "inf" is.
  const struct {
    const char* script;
    const char* message;
  } table[] = {
      {"12{Entr}", "key script: unknown key name {Entr} at character 3"},
      {"{enter}", "key script: unknown key name {enter} at character 1"},
      {"{}", "key script: unknown key name {} at character 1"},
      {"{Ctrl-a}", "key script: unknown key name {Ctrl-a} at character 1"},
      {"{Ctrl-AB}", "key script: unknown key name {Ctrl-AB} at character 1"},
      {"ab{Enter", "key script: '{' at character 3 is never closed"},
      {"{", "key script: '{' at character 1 is never closed"},
      {"{pause:}", "key script: bad pause length '' at character 1"},
      {"x{pause:-1}", "key script: bad pause length '-1' at character 2"},
      {"{pause:1.5s}", "key script: bad pause length '1.5s' at character 1"},
      {"{pause: 1}", "key script: bad pause length ' 1' at character 1"},
      {"{pause:nan}", "key script: bad pause length 'nan' at character 1"},
      {"{pause:inf}", "key script: bad pause length 'inf' at character 1"},
      {"{pause:1e999}", "key script: bad pause length '1e999' at character 1"},
      {"a\tb", "key script: character 2 is not a printable key; name it in braces"},
      {"\xc3\xa9", "key script: character 1 is not a printable key; name it in braces"},
      // What a message quotes stays on one line and short.
      {"{Ent\ner}", "key script: unknown key name {Ent\\x0Aer} at character 1"},
      {"{\xc3\xa9}", "key script: unknown key name {\\xC3\\xA9} at character 1"},
      {"{pause:1234567890123456789012345678901234567890x}",
       "key script: bad pause length '1234567890123456789012345678901234567890...' at character 1"},
  };
  for (const auto& row : table) {
    try {
      parseKeyScript(row.script);
      // Reached only when nothing was thrown. It notes the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted: " << row.script;
    } catch (const KeyScriptError& e) {
      EXPECT_STREQ(e.what(), row.message) << row.script;
    }
  }
}

TEST(KeyScript, TakesAtMostItsLimitOfText) {
  // Line breaks make no steps, so a script at the limit costs little.
  std::string script(kMaxKeyScriptBytes - 1, '\n');
  // Brings the text to exactly kMaxKeyScriptBytes, the longest that is accepted.
  script += 'a';
  EXPECT_EQ(parseKeyScript(script), std::vector<ScriptStep>{key("a")});
  // One byte over. Although a line break would add no step, the script is refused, so the limit
  // applies to the raw text.
  script += '\n';
  try {
    parseKeyScript(script);
    ADD_FAILURE() << "a script past the limit was accepted";
  } catch (const KeyScriptError& e) {
    EXPECT_STREQ(e.what(), "key script: longer than the limit of 16 MB (16777216 bytes)");
  }
}

TEST(KeyScript, EveryKeyWritesAsTextThatReadsBackAsThatKey) {
  std::vector<std::string> everyKey;
  // Code 0 is left out because it is no key by itself; the codes from 1 to 126 cover the control
  // keys and printable ASCII.
  for (int c = 1; c < 127; ++c) everyKey.emplace_back(1, static_cast<char>(c));
  for (int scan : {59, 60, 63, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) {
    everyKey.push_back(keys::extended(scan));
  }
  for (const std::string& k : everyKey) {
    const std::string text = keyScriptText(k);
    // Every code below 32 but Esc's is a Ctrl letter; the control codes
    // after Esc have no key that gives them.
    if (k.size() == 1 && k[0] > 27 && k[0] < 32) {
      // Codes 28 to 31 give an empty text, which tells the caller that the key cannot be written
      // in a script.
      EXPECT_EQ(text, "") << int(k[0]);
      continue;
    }
    ASSERT_FALSE(text.empty()) << int(k[0]);
    // The exact spelling is left open here; what counts is that the text parses to one step with
    // the same key.
    EXPECT_EQ(parseKeyScript(text), std::vector<ScriptStep>{key(k)}) << text;
  }
  // The plain name where a Ctrl letter gives the same code.
  EXPECT_EQ(keyScriptText("\r"), "{Enter}");
  // Backspace has the same code as Ctrl-H, and Tab the same as Ctrl-I.
  EXPECT_EQ(keyScriptText("\b"), "{Backspace}");
  EXPECT_EQ(keyScriptText("\t"), "{Tab}");
  EXPECT_EQ(keyScriptText("\x03"), "{Ctrl-C}");
  EXPECT_EQ(keyScriptText("{"), "{{");
  // Joined from two pieces because a literal that begins with a zero byte would become an empty
  // std::string. No script text gives this key, so the result is empty.
  EXPECT_EQ(keyScriptText(std::string(1, '\0') + 'x'), "");
}

TEST(KeyScript, RecordedSecondFromTheFirstLine) {
  // The comment must open the script, be closed, and read exactly "{# second " before the number.
  // The number must lie between 0 and 59 and be followed by a space, a colon or the closing brace,
  // so "7x" is refused. Anything else gives nullopt rather than an error.
  const struct {
    const char* script;
    std::optional<int> second;
  } table[] = {
      {"{# second 7}", 7},
      {"{# second 59: recorded}\n1{Enter}", 59},
      {"{# second 0 }x", 0},
      {"{# second 60}", std::nullopt},
      {"{# second -1}", std::nullopt},
      {"{# second 7x}", std::nullopt},
      {"{# second }", std::nullopt},
      {"{# second 7", std::nullopt},
      {"x{# second 7}", std::nullopt},
      {"{#second 7}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : table) EXPECT_EQ(recordedSecond(row.script), row.second) << row.script;
}

}  // namespace
}  // namespace orbiline

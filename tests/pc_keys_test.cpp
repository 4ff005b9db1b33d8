#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orbiline {
namespace {

// The codes the PC's keyboard gives, written out here independently of the
// table every host and the key scripts take them from.
TEST(PcKeys, NamedKeysGiveThePcsCodes) {
  const struct {
    const char* name;
    std::string key;
  } table[] = {
      {"Enter", "\r"},      {"Esc", "\x1b"},        {"Backspace", "\b"},  {"Tab", "\t"},
      {"Ctrl-C", "\x03"},   {"Ctrl-Break", "\x03"}, {"Up", {'\0', 72}},   {"Down", {'\0', 80}},
      {"Left", {'\0', 75}}, {"Right", {'\0', 77}},  {"Home", {'\0', 71}}, {"End", {'\0', 79}},
      {"PgUp", {'\0', 73}}, {"PgDn", {'\0', 81}},   {"Ins", {'\0', 82}},  {"Del", {'\0', 83}},
      {"F1", {'\0', 59}},   {"F2", {'\0', 60}},     {"F3", {'\0', 61}},   {"F4", {'\0', 62}},
      {"F5", {'\0', 63}},   {"F6", {'\0', 64}},     {"F7", {'\0', 65}},   {"F8", {'\0', 66}},
      {"F9", {'\0', 67}},   {"F10", {'\0', 68}},
  };
  std::set<std::string> names;
  for (const auto& row : table) {
    names.insert(row.name);
    const std::optional<std::string_view> key = keys::namedKey(row.name);
    ASSERT_TRUE(key.has_value()) << row.name;
    EXPECT_EQ(std::string(*key), row.key) << row.name;
  }
  // Nothing in the table that the list above does not know.
  for (const keys::NamedKey& named : keys::kNamedKeys) {
    EXPECT_EQ(names.count(std::string(named.name)), 1u) << named.name;
  }
  EXPECT_EQ(names.size(), keys::kNamedKeys.size());
  EXPECT_FALSE(keys::namedKey("Up ").has_value());
  EXPECT_FALSE(keys::namedKey("up").has_value());
}

TEST(PcKeys, CtrlWithALetterGivesItsPlaceInTheAlphabet) {
  EXPECT_EQ(keys::controlKey('a'), '\x01');
  EXPECT_EQ(keys::controlKey('C'), keys::kCtrlC[0]);
  EXPECT_EQ(keys::controlKey('z'), '\x1a');
  EXPECT_EQ(keys::controlKey('Z'), '\x1a');
}

}  // namespace
}  // namespace orbiline

#include "hosts/common/text_mirror.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

struct Said {
  int row;
  std::string text;
};

struct Mirrored {
  std::vector<Said> said;
  std::map<int, std::string> screen;  // the rows at the end of the run
};

Mirrored mirrorRun(const std::string& keys) {
  HeadlessHost::Options options;
  options.second = 7;
  options.idleSeconds = 3;  // the last words stay on the screen for frames to show
  HeadlessHost host(options, parseKeyScript(keys));
  Program program(host);
  Mirrored m;
  TextMirror mirror(program, [&](int row, const std::string& text) {
    m.said.push_back({row, text});
  });
  host.watch(mirror);
  program.run();
  for (int row = 1; row <= kTextRows; ++row) m.screen[row] = program.pc().screen.textRow(row);
  return m;
}

TEST(TextMirror, TellsEachRowOnlyWhenItChanges) {
  // The computer's solve, left on its route: the run ends idle there.
  const Mirrored m = mirrorRun("2{Enter}3{Enter}2{Enter}");
  const std::vector<Said>& said = m.said;
  ASSERT_FALSE(said.empty());
  // What was said of each row, in order: no row is said twice running with
  // the same text, and what is said last is what the screen shows.
  std::map<int, std::string> last;
  bool menu = false, title = false;
  for (const Said& s : said) {
    ASSERT_GE(s.row, 1);
    ASSERT_LE(s.row, kTextRows);
    const auto before = last.find(s.row);
    if (before != last.end()) {
      EXPECT_NE(before->second, s.text) << "row " << s.row;
    }
    last[s.row] = s.text;
    menu = menu || s.text.find("Computer solves the maze") != std::string::npos;
    title = title || s.text.find("=== Computer solves the maze ===") != std::string::npos;
  }
  EXPECT_TRUE(menu);
  EXPECT_TRUE(title);
  for (const auto& [row, text] : m.screen) {
    const auto told = last.find(row);
    EXPECT_EQ(told == last.end() ? std::string() : told->second, text) << "row " << row;
  }
}

}  // namespace
}  // namespace orbiline

/*
 * Tests the option parser through a small made-up program whose table holds flags, values and a
 * path in their different spellings. Parsing walks the words, finds each option in the table and
 * lets its setter write into a Fixture, so accepted lines are judged by comparing whole Fixtures.
 * Refused lines are judged by the exact text of the CommandLineError. The same table also feeds
 * the help text, and the two number readers used by setters are tested on their own at the end.
 */
#include "io/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiline::cli {
namespace {

using Args = std::vector<std::string>;

// A program with one option of each kind and spelling.
struct Fixture {
  bool help = false;
  bool quiet = false;
  int count = 0;
  std::string output;
  std::string name;
  bool root = false;
  // Comparing all fields means a case also fails when parsing touches a field it should have left
  // alone.
  friend bool operator==(const Fixture&, const Fixture&) = default;
};

using F = Fixture;
using V = std::string_view;
// Each row gives the long name, the kind, the placeholder shown in the help, the help text and the
// setter, then optionally a short letter and whether the long name may also be written with one
// dash. A row without a letter that needs the last entry passes '\0' for the letter, as root does.
// Setters report a bad value by throwing, as wholeNumber does for count.
constexpr Option<F> kTable[] = {
    {"help", Kind::Flag, "", "this text", [](F& f, V) { f.help = true; }, 'h'},
    {"quiet", Kind::Flag, "", "say nothing", [](F& f, V) { f.quiet = true; }},
    {"count", Kind::Value, "N", "how many,\nfrom 1 to 9",
     [](F& f, V v) { f.count = wholeNumber(v, 1, 9); }},
    {"output", Kind::Path, "FILE", "where to", [](F& f, V v) { f.output = std::string(v); }, 'o'},
    {"name", Kind::Value, "TEXT", "any text", [](F& f, V v) { f.name = std::string(v); }},
    {"root", Kind::Flag, "", "as screen savers spell it", [](F& f, V) { f.root = true; }, '\0',
     true},
    {"a-very-long-option-name", Kind::Value, "VALUE", "its help below", [](F&, V) {}},
};

TEST(CommandLine, ReadsEverySpellingIntoTheWholeValue) {
  struct Case {
    Args args;
    Fixture expected;
  };
  // Starts from the defaults, so a case states only what its arguments change.
  const auto with = [](auto change) {
    Fixture f;
    change(f);
    return f;
  };
  // Only the first equals sign separates name from value, so --output=a=b yields a=b. An empty
  // value is allowed for the Value kind, and --name= therefore leaves the Fixture equal to its
  // defaults; the Path kind refuses one, as the next test shows.
  const Case cases[] = {
      {{}, {}},
      {{"--count=3"}, with([](auto& f) { f.count = 3; })},
      {{"--count", "3"}, with([](auto& f) { f.count = 3; })},
      {{"-o", "out.pdf"}, with([](auto& f) { f.output = "out.pdf"; })},
      {{"-oout.pdf"}, with([](auto& f) { f.output = "out.pdf"; })},
      {{"--output=a=b"}, with([](auto& f) { f.output = "a=b"; })},
      // A value is the next word whatever it looks like.
      {{"--name", "-1{Enter}"}, with([](auto& f) { f.name = "-1{Enter}"; })},
      {{"--name="}, {}},
      {{"-root", "--quiet"}, with([](auto& f) { f.quiet = true, f.root = true; })},
      {{"--root"}, with([](auto& f) { f.root = true; })},
      {{"--quiet", "--"}, with([](auto& f) { f.quiet = true; })},
      {{"-h"}, with([](auto& f) { f.help = true; })},
      // Asked for help, a line without problems gets it whatever else it holds.
      {{"--count", "2", "--help"}, with([](auto& f) { f.help = true, f.count = 2; })},
  };
  for (const Case& c : cases) {
    // Brackets around each argument keep an empty one, or one with spaces, visible in a failure
    // message.
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(parse(kTable, c.args), c.expected) << shown;
  }
}

TEST(CommandLine, RefusesInOneLineNamingTheOptionAsWritten) {
  struct Case {
    Args args;
    std::string problem;
  };
  // The message quotes the spelling used on the line: -o a --output b is blamed on --output, the
  // second one given. A short letter accepts attached text only when its option takes a value, so
  // -oout.pdf is read but -hx is unknown as a whole. Unprintable characters are escaped and long
  // words cut, which keeps the refusal on one line. After a bare -- even --count is an ordinary
  // argument, and this program takes none.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--bogus=1"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"-quiet"}, "unknown option '-quiet' (see --help)"},
      // Names are written whole: no prefix stands for an option.
      {{"--cou=3"}, "unknown option '--cou' (see --help)"},
      {{"-hx"}, "unknown option '-hx' (see --help)"},
      {{std::string("--\x01") + std::string(60, 'z')},
       "unknown option '--\\x01zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...' (see --help)"},
      {{"--count"}, "--count needs a value"},
      {{"-o"}, "-o needs a value"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"-root=1"}, "-root takes no value"},
      {{"--output="}, "--output needs a file name"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--count", "10"}, "--count wants a whole number from 1 to 9, not '10'"},
      {{"--count=2.0"}, "--count wants a whole number from 1 to 9, not '2.0'"},
      {{"--count="}, "--count wants a whole number from 1 to 9, not ''"},
      {{"--count", "1", "--count", "2"}, "--count is given twice"},
      {{"--quiet", "--quiet"}, "--quiet is given twice"},
      {{"-root", "--root"}, "--root is given twice"},
      {{"-o", "a", "--output", "b"}, "--output is given twice"},
      {{"maze"}, "unexpected argument 'maze' (see --help)"},
      {{""}, "unexpected argument '' (see --help)"},
      {{"-"}, "unexpected argument '-' (see --help)"},
      {{"--quiet", "--", "--count"}, "unexpected argument '--count' (see --help)"},
      // Help does not hide a problem elsewhere on the line.
      {{"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--help", "--count", "0"}, "--count wants a whole number from 1 to 9, not '0'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    try {
      parse(kTable, c.args);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << shown;
    } catch (const CommandLineError& e) {
      EXPECT_EQ(std::string(e.what()), c.problem) << shown;
    }
  }
}

TEST(CommandLine, HelpListsEveryOptionWithItsHelpInOneColumn) {
  // Help text starts after 23 characters, and the second line of count's help is indented to
  // match. An option whose left side is too long for that, such as the last one, has its help
  // moved to the next line instead of widening the column for all.
  const std::string text = help(kTable, {"demo [options]", "Does a thing.", "Exit status: 0.\n"});
  EXPECT_EQ(text,
            "Usage: demo [options]\n"
            "Does a thing.\n"
            "\n"
            "  -h, --help           this text\n"
            "      --quiet          say nothing\n"
            "      --count N        how many,\n"
            "                       from 1 to 9\n"
            "  -o, --output FILE    where to\n"
            "      --name TEXT      any text\n"
            "  -root, --root        as screen savers spell it\n"
            "      --a-very-long-option-name VALUE\n"
            "                       its help below\n"
            "\n"
            "Exit status: 0.\n");
}

TEST(CommandLine, NumbersAreTheWholeTextWithinTheirRange) {
  EXPECT_EQ(wholeNumber("59", 0, 59), 59);
  EXPECT_EQ(wholeNumber("0", 0, 59), 0);
  // Besides numbers out of range, anything around the digits is refused: a sign, a space, a
  // trailing letter or a hex prefix.
  for (const char* bad : {"60", "-1", "5x", " 5", "", "+5", "0x10"}) {
    EXPECT_THROW(wholeNumber(bad, 0, 59), BadValue) << bad;
  }
  EXPECT_EQ(number("1e2", 0, 1000, "seconds"), 100.0);
  // The upper bound of 1e300 is itself a valid double, while 1e999 is too large for one. A nan is
  // neither below nor above a bound, so it has to be refused explicitly or by a test that it
  // fails.
  for (const char* bad : {"nan", "inf", "1e999", "-0.5", "", "1 "}) {
    EXPECT_THROW(number(bad, 0, 1e300, "seconds"), BadValue) << bad;
  }
}

}  // namespace
}  // namespace orbiline::cli

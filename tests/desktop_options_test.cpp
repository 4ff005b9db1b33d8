/*
 * Tests the desktop program's command line on top of the general option parser. One table maps
 * accepted arguments to the complete DesktopOptions they must produce, and another maps refused
 * ones to their exact message. The refusals come from two layers: a single option that is unknown,
 * repeated or badly valued, and options that are each fine but do not belong together. The help
 * text is checked for the presence of every option.
 */
#include "hosts/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/command_line.h"

namespace orbiline::desktop {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopOptions, EachOptionSetsItsField) {
  struct Case {
    Args args;
    DesktopOptions expected;
  };
  // Builds the expected options from the defaults, so a field set by accident makes the comparison
  // fail.
  const auto with = [](auto change) {
    DesktopOptions o;
    change(o);
    return o;
  };
  // Several options set more than their own field: -root and -window-id also turn on show, which
  // is why -root --sound is accepted without --show. Window ids may be decimal or hex with either
  // case of the prefix; 0x2a00007 and 44040199 are the same number. Both spellings of grey and
  // colour lead to one value each. With -h, --window passes without a show, although it is refused
  // on its own: asking for help lifts the rules between options.
  const Case cases[] = {
      {{}, {}},
      {{"--second=5"}, with([](auto& o) { o.second = 5; })},
      {{"--second", "0"}, with([](auto& o) { o.second = 0; })},
      {{"--second=59", "--mute"}, with([](auto& o) { o.second = 59, o.mute = true; })},
      {{"--fullscreen", "--scale", "integer"},
       with([](auto& o) { o.fullscreen = true, o.scale = Scale::Integer; })},
      {{"--scale=sharp"}, with([](auto& o) { o.scale = Scale::Sharp; })},
      {{"--monitor", "amber"}, with([](auto& o) { o.look.monitor = Monitor::Amber; })},
      {{"--monitor=gray"}, with([](auto& o) { o.look.monitor = Monitor::Grey; })},
      {{"--monitor=color"}, with([](auto& o) { o.look.monitor = Monitor::Colour; })},
      {{"--calm", "--monitor=green"}, with([](auto& o) {
         o.look = {Monitor::Green, true};
       })},
      {{"--speed", "64"}, with([](auto& o) { o.speed = 64; })},
      {{"--record", "run.keys"}, with([](auto& o) { o.record = "run.keys"; })},
      {{"--show", "--window", "--sound"},
       with([](auto& o) { o.show = true, o.window = true, o.sound = true; })},
      // The screen saver's own spellings, one dash; both mean the show.
      {{"-root"}, with([](auto& o) { o.root = true, o.show = true; })},
      {{"--root"}, with([](auto& o) { o.root = true, o.show = true; })},
      {{"-window-id", "0x2a00007"}, with([](auto& o) { o.windowId = 0x2a00007, o.show = true; })},
      {{"-window-id", "44040199"}, with([](auto& o) { o.windowId = 44040199, o.show = true; })},
      {{"--window-id=0X1F"}, with([](auto& o) { o.windowId = 31, o.show = true; })},
      {{"-root", "--sound"}, with([](auto& o) { o.root = true, o.show = true, o.sound = true; })},
      {{"--help"}, with([](auto& o) { o.help = true; })},
      {{"-h", "--window"}, with([](auto& o) { o.help = true, o.window = true; })},
      {{"--version"}, with([](auto& o) { o.version = true; })},
      {{"--second", "12", "--choice", "2", "--vertices", "10", "--levels", "4"},
       with([](auto& o) { o.second = 12, o.choice = 2, o.vertices = 10, o.levels = 4; })},
      {{"--daily", "--mute"}, with([](auto& o) { o.daily = true, o.mute = true; })},
      {{"--bests"}, with([](auto& o) { o.bests = true; })},
      {{"--share-link"}, with([](auto& o) { o.shareLink = true; })},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The arguments are joined rather than named by the first one, because the first case has
    // none.
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(parseCommandLine(c.args), c.expected) << shown;
  }
}

TEST(DesktopOptions, HelpListsEveryOption) {
  const std::string usage = usageText();
  for (const char* name :
       {"--help",  "--version", "--second",    "--fullscreen", "--scale",    "--monitor",
        "--calm",  "--mute",    "--speed",     "--record",     "--show",     "--window",
        "--sound", "-root",     "-window-id",  "--choice",     "--vertices", "--levels",
        "--daily", "--bests",   "--share-link"}) {
    // Looks only for the name somewhere in the text; layout and wording are left to the tests of
    // the general parser.
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

TEST(DesktopOptions, RefusalsNameTheProblemInOneLine) {
  struct Case {
    Args args;
    std::string problem;
  };
  // The first refusals concern one option alone, the later ones combinations. --sound --mute is
  // refused for lacking the show, not for contradicting itself. A maze to start on needs --choice,
  // --vertices and --levels together: --choice without --levels is told what it needs, while
  // --vertices or --levels without --choice is told what it is for. A value out of range is
  // reported even when the set is complete, as with --choice 3. Help lifts none of the checks on
  // single options, so --help --bogus still fails.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--second"}, "--second needs a value"},
      {{"--second", "60"}, "--second wants a whole number from 0 to 59, not '60'"},
      {{"--scale", "blurry"}, "--scale wants sharp or integer, not 'blurry'"},
      {{"--monitor=blue"}, "--monitor wants colour, green, amber or grey, not 'blue'"},
      {{"--speed", "3"}, "--speed wants 1, 2, 4, 8, 16, 32 or 64, not '3'"},
      {{"--speed", "128"}, "--speed wants 1, 2, 4, 8, 16, 32 or 64, not '128'"},
      {{"--record="}, "--record needs a file name"},
      // A value is blamed on the option as it was written.
      {{"-window-id", "0x"},
       "-window-id wants an X window id (decimal, or hex after 0x), not '0x'"},
      {{"--window-id", "0"},
       "--window-id wants an X window id (decimal, or hex after 0x), not '0'"},
      {{"-window-id", "12ab"},
       "-window-id wants an X window id (decimal, or hex after 0x), not '12ab'"},
      {{"-root", "-window-id", "7"}, "-root and -window-id cannot be used together"},
      {{"--window"}, "--window is for the show (--show)"},
      {{"--sound", "--mute"}, "--sound is for the show (--show)"},
      {{"--mute", "--mute"}, "--mute is given twice"},
      {{"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"maze"}, "unexpected argument 'maze' (see --help)"},
      {{"--choice", "3", "--vertices", "5", "--levels", "2"},
       "--choice wants a whole number from 1 to 2, not '3'"},
      {{"--choice", "1", "--vertices", "5"}, "--choice needs --vertices and --levels"},
      {{"--vertices", "5", "--levels", "2"}, "--vertices is for a maze to start on (--choice)"},
      {{"--levels", "2"}, "--levels is for a maze to start on (--choice)"},
      {{"--daily", "--second", "4"}, "--daily is its own maze: not with --choice or --second"},
      {{"--show", "--daily"}, "the show is no maze to start on: --show, or a maze"},
      {{"-root", "--choice", "1", "--vertices", "5", "--levels", "2"},
       "the show is no maze to start on: --show, or a maze"},
  };
  for (const Case& c : cases) {
    try {
      parseCommandLine(c.args);
      // Every case here has at least one argument, which front() relies on.
      ADD_FAILURE() << "accepted: " << c.args.front();
    } catch (const cli::CommandLineError& e) {
      EXPECT_EQ(std::string(e.what()), c.problem) << c.args.front();
    }
  }
}

}  // namespace
}  // namespace orbiline::desktop

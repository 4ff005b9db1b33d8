#include "hosts/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiline::desktop {
namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

TEST(DesktopOptions, ValuesReadWithOrWithoutEqualsSign) {
  struct Case {
    Args args;
    DesktopOptions expected;
  };
  const auto with = [](auto change) {
    DesktopOptions o;
    change(o);
    return o;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--second=5"}, with([](auto& o) { o.second = 5; })},
      {{"--second", "5"}, with([](auto& o) { o.second = 5; })},
      {{"--second", "0"}, with([](auto& o) { o.second = 0; })},
      {{"--second=59", "--mute"}, with([](auto& o) { o.second = 59, o.mute = true; })},
      {{"--fullscreen", "--scale", "integer"},
       with([](auto& o) { o.fullscreen = true, o.scale = Scale::Integer; })},
      {{"--scale=sharp"}, with([](auto& o) { o.scale = Scale::Sharp; })},
      {{"--monitor", "amber"}, with([](auto& o) { o.monitor = Monitor::Amber; })},
      {{"--monitor=gray"}, with([](auto& o) { o.monitor = Monitor::Grey; })},
      {{"--monitor=green"}, with([](auto& o) { o.monitor = Monitor::Green; })},
      {{"--speed", "64"}, with([](auto& o) { o.speed = 64; })},
      {{"--speed=1"}, with([](auto& o) { o.speed = 1; })},
      {{"--record", "run.keys"}, with([](auto& o) { o.record = "run.keys"; })},
      {{"--show", "--window", "--sound"},
       with([](auto& o) { o.show = true, o.window = true, o.sound = true; })},
      // The screen saver's own spellings, one dash; both mean the show.
      {{"-root"}, with([](auto& o) { o.root = true, o.show = true; })},
      {{"--root"}, with([](auto& o) { o.root = true, o.show = true; })},
      {{"-window-id", "0x2a00007"}, with([](auto& o) { o.windowId = 0x2a00007, o.show = true; })},
      {{"-window-id", "44040199"}, with([](auto& o) { o.windowId = 44040199, o.show = true; })},
      {{"--window-id=0X1F"}, with([](auto& o) { o.windowId = 31, o.show = true; })},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    ASSERT_EQ(line.action, Action::Run) << shown << ": " << line.problem;
    const DesktopOptions& o = line.options;
    EXPECT_EQ(o.second, c.expected.second) << shown;
    EXPECT_EQ(o.fullscreen, c.expected.fullscreen) << shown;
    EXPECT_EQ(o.scale, c.expected.scale) << shown;
    EXPECT_EQ(o.monitor, c.expected.monitor) << shown;
    EXPECT_EQ(o.mute, c.expected.mute) << shown;
    EXPECT_EQ(o.speed, c.expected.speed) << shown;
    EXPECT_EQ(o.record, c.expected.record) << shown;
    EXPECT_EQ(o.show, c.expected.show) << shown;
    EXPECT_EQ(o.window, c.expected.window) << shown;
    EXPECT_EQ(o.sound, c.expected.sound) << shown;
    EXPECT_EQ(o.root, c.expected.root) << shown;
    EXPECT_EQ(o.windowId, c.expected.windowId) << shown;
  }
}

TEST(DesktopOptions, HelpAndVersion) {
  EXPECT_EQ(parseCommandLine({"--help"}).action, Action::Help);
  EXPECT_EQ(parseCommandLine({"-h"}).action, Action::Help);
  EXPECT_EQ(parseCommandLine({"--mute", "--help"}).action, Action::Help);
  EXPECT_EQ(parseCommandLine({"--version"}).action, Action::Version);
  // The help lists every option the parser knows.
  const std::string usage = usageText();
  for (const char* name :
       {"--help", "--version", "--second", "--fullscreen", "--scale", "--monitor", "--mute",
        "--speed", "--record", "--show", "--window", "--sound", "-root", "-window-id"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

TEST(DesktopOptions, RefusalsNameTheProblemInOneLine) {
  struct Case {
    Args args;
    std::string problem;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--root=1"}, "option '--root' takes no value"},
      {{"--mute=yes"}, "option '--mute' takes no value"},
      {{"--help=3"}, "option '--help' takes no value"},
      {{"--second"}, "option '--second' needs a value"},
      {{"--second", "60"}, "bad value '60' for --second (0 to 59)"},
      {{"--second=-1"}, "bad value '-1' for --second (0 to 59)"},
      {{"--second=5x"}, "bad value '5x' for --second (0 to 59)"},
      {{"--second="}, "bad value '' for --second (0 to 59)"},
      {{"--scale", "blurry"}, "bad value 'blurry' for --scale (sharp or integer)"},
      {{"--monitor=blue"}, "bad value 'blue' for --monitor (colour, green, amber or grey)"},
      {{"--speed", "3"}, "bad value '3' for --speed (1, 2, 4, 8, 16, 32 or 64)"},
      {{"--speed", "128"}, "bad value '128' for --speed (1, 2, 4, 8, 16, 32 or 64)"},
      {{"--record="}, "--record needs a file name"},
      {{"-window-id", "0x"}, "bad value '0x' for --window-id (an X window id)"},
      {{"-window-id", "0"}, "bad value '0' for --window-id (an X window id)"},
      {{"-window-id", "12ab"}, "bad value '12ab' for --window-id (an X window id)"},
      {{"-root", "-window-id", "7"}, "-root and -window-id cannot be used together"},
      {{"maze"}, "unexpected argument 'maze'"},
      {{"--mute", "--", "--show"}, "unexpected argument '--show'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::Refuse) << c.args.front();
    EXPECT_EQ(line.problem, c.problem) << c.args.front();
  }
}

}  // namespace
}  // namespace orbiline::desktop

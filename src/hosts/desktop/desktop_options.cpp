/*
 * Defines the desktop's command line as one table and turns arguments into DesktopOptions. Parsing
 * runs in two steps: each table row converts and checks its own value, then parseCommandLine
 * checks how the options go together. A value that a row refuses is thrown as BadValue with the
 * accepted forms as its text, while a bad combination is thrown as CommandLineError. The help page
 * is made from the same table.
 */
#include "hosts/desktop/desktop_options.h"

#include <charconv>
#include <string_view>

#include "hosts/common/frame_pacer.h"
#include "io/command_line.h"

namespace orbiline::desktop {

namespace {

using cli::BadValue;
using cli::Kind;
using O = DesktopOptions;
using V = std::string_view;

// The words --scale accepts. Its row in kOptions lists them again by hand, in the help and in the
// error text, so a new mode has to be added in those places too.
constexpr cli::Named<Scale> kScales[] = {{"sharp", Scale::Sharp}, {"integer", Scale::Integer}};

Monitor monitorNamed(std::string_view text) {
  for (const MonitorName& entry : kMonitorNames) {
    if (entry.name == text) return entry.monitor;
  }
  // Unlike the page, which keeps its default for an unknown monitor, the command line refuses it
  // and names the choices.
  throw BadValue(std::string(kMonitorChoices));
}

int speedOf(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  const bool whole = !text.empty() && ec == std::errc{} && end == text.data() + text.size();
  // A power of two has a single bit set, so n & (n - 1) is 0: 8 & 7 is 0, but 6 & 5 is 4 and 6 is
  // refused. The range test comes first because 0 would pass the bit test. The message spells out
  // the speeds, so it has to follow kMaxSpeed.
  if (!whole || n < 1 || n > FramePacer::kMaxSpeed || (n & (n - 1)) != 0) {
    throw BadValue("1, 2, 4, 8, 16, 32 or 64");
  }
  return n;
}

// An X window id as XScreenSaver and xwininfo write it: decimal, or hex
// after 0x.
unsigned long windowIdOf(std::string_view text) {
  int base = 10;
  // from_chars does not take a 0x prefix itself, so it is cut off here: "0x1f" is read as "1f" in
  // base 16, which is 31. A bare "0x" is too short for this branch; read as decimal it stops at
  // the x and is refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  // The whole text must be used up, and a number too large for the type is refused through ec.
  // Zero is refused as well, as it names no window in X.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || id == 0) {
    throw BadValue("an X window id (decimal, or hex after 0x)");
  }
  return id;
}

// One row for each option: its name, whether it takes a value, the help text and the function that
// stores it. The functions write only their own setting and do not look at the others, so the
// order of options on the command line does not matter to them; rules between options belong in
// parseCommandLine.
constexpr cli::Option<O> kOptions[] = {
    {"help", Kind::Flag, "", "show this help and exit", [](O& o, V) { o.help = true; }, 'h'},
    {"version", Kind::Flag, "", "show the version and exit", [](O& o, V) { o.version = true; }},
    {"second", Kind::Value, "N",
     "the clock's second at start, 0 to 59: the seed of the\n"
     "mazes, as orbiline-replay --second N",
     [](O& o, V v) { o.second = cli::wholeNumber(v, 0, 59); }},
    {"fullscreen", Kind::Flag, "", "start on the whole screen",
     [](O& o, V) { o.fullscreen = true; }},
    {"scale", Kind::Value, "MODE",
     "sharp (the default): the largest 4:3 picture, every\n"
     "pixel crisp; integer: whole multiples of each pixel\n"
     "only, black bars round the picture",
     [](O& o, V v) { o.scale = cli::oneOf(v, kScales, "sharp or integer"); }},
    {"monitor", Kind::Value, "KIND",
     "colour (the default), or green, amber or grey as on a\n"
     "monochrome monitor: four brightness levels",
     [](O& o, V v) { o.look.monitor = monitorNamed(v); }},
    {"calm", Kind::Flag, "",
     "soften flashes and whole-screen changes of colour,\n"
     "easing each over a few frames",
     [](O& o, V) { o.look.calm = true; }},
    {"mute", Kind::Flag, "", "start with the sound off (Ctrl+F8 turns it on)",
     [](O& o, V) { o.mute = true; }},
    {"speed", Kind::Value, "N", "the pace, 1, 2, 4, 8, 16, 32 or 64 times the original",
     [](O& o, V v) { o.speed = speedOf(v); }},
    {"record", Kind::Path, "FILE",
     "write the keys of the run to FILE as a key script for\n"
     "orbiline-replay --keys-file FILE",
     [](O& o, V v) { o.record = std::string(v); }},
    {"show", Kind::Flag, "",
     "start straight in the random show, as a screen saver:\n"
     "on the whole screen, silent, ended by any key, click\n"
     "or movement of the mouse",
     [](O& o, V) { o.show = true; }},
    {"window", Kind::Flag, "", "with --show: in a window", [](O& o, V) { o.window = true; }},
    {"sound", Kind::Flag, "", "with --show: with the sound on", [](O& o, V) { o.sound = true; }},
    {"root", Kind::Flag, "",
     "the show in the screen saver's window\n"
     "(XSCREENSAVER_WINDOW), or else the root window",
     [](O& o, V) { o.root = true; }, '\0', true},
    {"window-id", Kind::Value, "ID",
     "the show in the X window ID (decimal, or hex after 0x):\n"
     "the window that shows, such as an Xt program's child,\n"
     "not its shell",
     [](O& o, V v) { o.windowId = windowIdOf(v); }, '\0', true},
    {"choice", Kind::Value, "N",
     "with --vertices and --levels: start on a maze as a shared\n"
     "link does, typing the menu choice (1 you solve, 2 the\n"
     "computer solves) and the counts when the program asks",
     [](O& o, V v) { o.choice = cli::wholeNumber(v, 1, 2); }},
    {"vertices", Kind::Value, "N", "with --choice: the vertices, 3 to 61",
     [](O& o, V v) { o.vertices = cli::wholeNumber(v, 3, 61); }},
    {"levels", Kind::Value, "N", "with --choice: the levels, 2 to 18",
     [](O& o, V v) { o.levels = cli::wholeNumber(v, 2, 18); }},
    {"daily", Kind::Flag, "",
     "today's maze, the same for everyone on the day (UTC):\n"
     "you solve it, and its share text is printed at the end",
     [](O& o, V) { o.daily = true; }},
    {"share-link", Kind::Flag, "",
     "once a run's first maze (choice 1 or 2) is over, print the\n"
     "command and the web page's link that build it again",
     [](O& o, V) { o.shareLink = true; }},
    {"bests", Kind::Flag, "", "list your personal bests, one a shape, and exit",
     [](O& o, V) { o.bests = true; }},
};

// The fixed parts of the help page. The window's keys are no options and have no row in the table,
// so they are listed here by hand.
constexpr cli::HelpPage kHelp = {
    "orbiline [options]",
    "Perfect mazes on concentric rings of ellipses, in a window.",
    "Keys of the window: F11 or Alt+Enter fullscreen; Pause pauses until the next\n"
    "key; Ctrl+F8 mutes; Ctrl+F5 saves a screenshot; Ctrl+F11 and Ctrl+F12 halve\n"
    "and double the pace.\n",
};

}  // namespace

// Runs the table's parser, then applies the rules between options in an order that matters: the
// options that imply the show set it before the checks that read it. The first rule broken is the
// one reported.
DesktopOptions parseCommandLine(const std::vector<std::string>& arguments) {
  DesktopOptions o = cli::parse(kOptions, arguments);
  // Help and version come before the combination rules, so "--help --window" still shows the help
  // although --window alone is refused.
  if (o.help || o.version) return o;
  if (o.root && o.windowId) {
    throw cli::CommandLineError("-root and -window-id cannot be used together");
  }
  // Drawing into someone else's window only makes sense for the show.
  if (o.root || o.windowId) o.show = true;
  // Since show is already set for a foreign window, "--window-id 5 --sound" passes without --show
  // being typed.
  if (!o.show && o.window) throw cli::CommandLineError("--window is for the show (--show)");
  if (!o.show && o.sound) throw cli::CommandLineError("--sound is for the show (--show)");
  const bool someCount = o.vertices || o.levels;
  // A maze to start on needs all three answers: "--choice 1 --vertices 12" stops here for want of
  // the levels, and "--levels 5" alone is caught by the next check.
  if (o.choice && !(o.vertices && o.levels)) {
    throw cli::CommandLineError("--choice needs --vertices and --levels");
  }
  if (someCount && !o.choice) {
    // When both counts are given without a choice, the message names --vertices only.
    throw cli::CommandLineError(std::string(o.vertices ? "--vertices" : "--levels") +
                                " is for a maze to start on (--choice)");
  }
  if (o.daily && (o.choice || o.second)) {
    throw cli::CommandLineError("--daily is its own maze: not with --choice or --second");
  }
  // This also refuses --root and --window-id with a maze, because they have turned the show on
  // above.
  if ((o.daily || o.choice) && o.show) {
    throw cli::CommandLineError("the show is no maze to start on: --show, or a maze");
  }
  return o;
}

// Reads the table that the parser reads, so a new row appears in the help without further work.
std::string usageText() { return cli::help(kOptions, kHelp); }

}  // namespace orbiline::desktop

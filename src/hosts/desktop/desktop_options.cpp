#include "hosts/desktop/desktop_options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "hosts/common/frame_pacer.h"

namespace orbiline::desktop {

namespace {

enum OptionId : int {
  kHelp = 'h',
  kVersion = 256,
  kSecond,
  kFullscreen,
  kScale,
  kMonitor,
  kMute,
  kSpeed,
  kRecord,
  kShow,
  kWindow,
  kSound,
  kRoot,
  kWindowId,
};

constexpr std::array<option, 15> kOptions = {{
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"second", required_argument, nullptr, kSecond},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"scale", required_argument, nullptr, kScale},
    {"monitor", required_argument, nullptr, kMonitor},
    {"mute", no_argument, nullptr, kMute},
    {"speed", required_argument, nullptr, kSpeed},
    {"record", required_argument, nullptr, kRecord},
    {"show", no_argument, nullptr, kShow},
    {"window", no_argument, nullptr, kWindow},
    {"sound", no_argument, nullptr, kSound},
    {"root", no_argument, nullptr, kRoot},
    {"window-id", required_argument, nullptr, kWindowId},
    {nullptr, 0, nullptr, 0},
}};

template <typename T>
struct Named {
  std::string_view name;
  T value;
};

constexpr std::array kScales = {Named<Scale>{"sharp", Scale::Sharp},
                                Named<Scale>{"integer", Scale::Integer}};
constexpr std::array kMonitors = {
    Named<Monitor>{"colour", Monitor::Colour}, Named<Monitor>{"color", Monitor::Colour},
    Named<Monitor>{"green", Monitor::Green},   Named<Monitor>{"amber", Monitor::Amber},
    Named<Monitor>{"grey", Monitor::Grey},     Named<Monitor>{"gray", Monitor::Grey},
};

template <typename T, std::size_t N>
std::optional<T> lookUp(const std::array<Named<T>, N>& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

// The whole text as a number in the base, nothing before or after it.
template <typename T>
std::optional<T> wholeNumber(std::string_view text, int base = 10) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An X window id as XScreenSaver and xwininfo write it: decimal, or hex
// after 0x.
std::optional<unsigned long> windowIdFrom(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return wholeNumber<unsigned long>(text.substr(2), 16);
  }
  return wholeNumber<unsigned long>(text);
}

bool isSpeed(int n) { return n >= 1 && n <= FramePacer::kMaxSpeed && (n & (n - 1)) == 0; }

// The two screen-saver options that come with one dash, as the long options
// they are.  Nothing after "--" is an option.
std::vector<std::string> withScreenSaverSpellings(std::vector<std::string> arguments) {
  for (std::string& a : arguments) {
    if (a == "--") break;
    if (a == "-root" || a == "-window-id" || a.starts_with("-window-id=")) {
      a = std::string("-").append(a);
    }
  }
  return arguments;
}

// An option as written, without the value after "=".
std::string_view optionName(std::string_view word) { return word.substr(0, word.find('=')); }

CommandLine refuse(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::Refuse;
  line.problem = std::move(problem);
  return line;
}

std::string badValue(std::string_view option, std::string_view value, std::string_view allowed) {
  return std::string("bad value '")
      .append(value)
      .append("' for --")
      .append(option)
      .append(" (")
      .append(allowed)
      .append(")");
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long wants writable C strings, and the program's name first.
  std::vector<std::string> words = withScreenSaverSpellings(arguments);
  words.insert(words.begin(), "orbiline");
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine line;
  DesktopOptions& o = line.options;
  // 0 starts getopt afresh; its own messages are replaced by ours.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int before = std::max(optind, 1);  // 0 until getopt has started
    const int id = getopt_long(argc, argv.data(), "+:h", kOptions.data(), nullptr);
    if (id == -1) break;
    const std::string_view value = optarg != nullptr ? optarg : "";
    // The word getopt stopped at, for naming an unknown or incomplete option.
    const std::string word = before < argc ? words[static_cast<std::size_t>(before)] : "";
    switch (id) {
      case kHelp:
        line.action = CommandLine::Action::Help;
        break;
      case kVersion:
        line.action = CommandLine::Action::Version;
        break;
      case kSecond: {
        const auto n = wholeNumber<int>(value);
        if (!n || *n < 0 || *n > 59) return refuse(badValue("second", value, "0 to 59"));
        o.second = *n;
        break;
      }
      case kFullscreen:
        o.fullscreen = true;
        break;
      case kScale: {
        const auto scale = lookUp(kScales, value);
        if (!scale) return refuse(badValue("scale", value, "sharp or integer"));
        o.scale = *scale;
        break;
      }
      case kMonitor: {
        const auto monitor = lookUp(kMonitors, value);
        if (!monitor) return refuse(badValue("monitor", value, "colour, green, amber or grey"));
        o.monitor = *monitor;
        break;
      }
      case kMute:
        o.mute = true;
        break;
      case kSpeed: {
        const auto n = wholeNumber<int>(value);
        if (!n || !isSpeed(*n)) return refuse(badValue("speed", value, "1, 2, 4, 8, 16, 32 or 64"));
        o.speed = *n;
        break;
      }
      case kRecord:
        if (value.empty()) return refuse("--record needs a file name");
        o.record = std::string(value);
        break;
      case kShow:
        o.show = true;
        break;
      case kWindow:
        o.window = true;
        break;
      case kSound:
        o.sound = true;
        break;
      case kRoot:
        o.root = true;
        break;
      case kWindowId: {
        const auto id = windowIdFrom(value);
        if (!id || *id == 0) return refuse(badValue("window-id", value, "an X window id"));
        o.windowId = *id;
        break;
      }
      case ':':
        return refuse(std::string("option '").append(optionName(word)).append("' needs a value"));
      default:
        // A long option getopt does not know leaves optopt 0; one it knows
        // but found with a value it takes none of leaves its code there (for
        // --help, a letter).  An unknown short option is named by its letter.
        if (word.starts_with("--")) {
          const std::string_view name = optionName(word);
          if (optopt != 0) {
            return refuse(std::string("option '").append(name).append("' takes no value"));
          }
          return refuse(std::string("unknown option '").append(name).append("'"));
        }
        return refuse(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    }
  }
  if (optind < argc) {
    return refuse(std::string("unexpected argument '")
                      .append(words[static_cast<std::size_t>(optind)])
                      .append("'"));
  }
  if (o.root && o.windowId) return refuse("-root and -window-id cannot be used together");
  // Drawing into someone else's window only makes sense for the show.
  if (o.root || o.windowId) o.show = true;
  return line;
}

std::string usageText() {
  return R"(Usage: orbiline [options]
Perfect mazes on concentric rings of ellipses, in a window.

  -h, --help           show this help and exit
      --version        show the version and exit
      --second N       the clock's second at start, 0 to 59: the seed of the
                       mazes, as orbiline-replay --second N
      --fullscreen     start on the whole screen
      --scale MODE     sharp (the default): the largest 4:3 picture, every
                       pixel crisp; integer: whole multiples of each pixel
                       only, black bars round the picture
      --monitor KIND   colour (the default), or green, amber or grey as on a
                       monochrome monitor: four brightness levels
      --mute           start with the sound off (Ctrl+F8 turns it on)
      --speed N        the pace, 1, 2, 4, 8, 16, 32 or 64 times the original
      --record FILE    write the keys of the run to FILE as a key script for
                       orbiline-replay --keys-file FILE
      --show           start straight in the random show, as a screen saver:
                       on the whole screen, silent, ended by any key, click
                       or movement of the mouse
      --window         with --show: in a window
      --sound          with --show: with the sound on
  -root, --root        the show in the screen saver's window
                       (XSCREENSAVER_WINDOW), or else the root window
  -window-id ID        the show in the X window ID (decimal, or hex after 0x)

Keys of the window: F11 or Alt+Enter fullscreen; Pause pauses until the next
key; Ctrl+F8 mutes; Ctrl+F5 saves a screenshot; Ctrl+F11 and Ctrl+F12 halve
and double the pace.
)";
}

}  // namespace orbiline::desktop

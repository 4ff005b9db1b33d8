#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/look.h"

namespace orbiline::desktop {

// How the picture is scaled into the window.
enum class Scale {
  Sharp,    // the largest 4:3 area, each pixel as near the same size as the area allows
  Integer,  // whole multiples of the pixel only, black bars round the picture
};

// What the command line asks of the desktop program.  None of it reaches the
// program itself; every option only sets up the window around it.
struct DesktopOptions {
  bool help = false;
  bool version = false;
  std::optional<int> second;  // the clock second read at start
  bool fullscreen = false;
  Scale scale = Scale::Sharp;
  LookSettings look;
  bool mute = false;
  int speed = 1;  // a power of two, 1 to 64
  std::optional<std::string> record;
  // The screen saver: the random show from the start, ended by the user.
  bool show = false;
  bool window = false;  // with show: a window rather than the whole screen
  bool sound = false;   // with show: the tone is heard
  // Drawing into a window that someone else made: the screen saver's, the
  // root window, or one named by its X id.
  bool root = false;
  std::optional<unsigned long> windowId;
  // A maze to start on, as a share link gives it: the menu choice (1 or 2)
  // and the counts, typed when the program asks.
  std::optional<int> choice;
  std::optional<int> vertices;
  std::optional<int> levels;
  bool daily = false;      // today's maze, choice 1
  bool shareLink = false;  // print what builds a run's first maze again
  bool bests = false;      // list the personal bests and exit
  friend bool operator==(const DesktopOptions&, const DesktopOptions&) = default;
};

// Reads the options after the program's name, by the rules every program of
// Orbiline shares (io/command_line.h); the screen saver's conventions -root
// and -window-id ID are also read with one dash.  Throws
// cli::CommandLineError.
DesktopOptions parseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string usageText();

}  // namespace orbiline::desktop

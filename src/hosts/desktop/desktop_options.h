#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbiline::desktop {

// How the picture is scaled into the window.
enum class Scale {
  Sharp,    // the largest 4:3 area, each pixel as near the same size as the area allows
  Integer,  // whole multiples of the pixel only, black bars round the picture
};

// How the picture is coloured: as on a colour monitor, or as a monochrome
// monitor of the time showed the four colours, as four brightness levels.
enum class Monitor { Colour, Green, Amber, Grey };

// What the command line asks of the desktop program.  None of it reaches the
// program itself; every option only sets up the window around it.
struct DesktopOptions {
  std::optional<int> second;  // the clock second read at start
  bool fullscreen = false;
  Scale scale = Scale::Sharp;
  Monitor monitor = Monitor::Colour;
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
};

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  DesktopOptions options;
  std::string problem;  // Refuse: one line naming what was wrong
};

// Reads the options after the program's name.  Long options take their value
// as "--second=5" or "--second 5"; the screen saver's conventions -root and
// -window-id ID are also read with one dash.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string usageText();

}  // namespace orbiline::desktop

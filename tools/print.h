#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/stop_signals.h"
#include "print_maze.h"
#include "print_page.h"

namespace orbiline {

enum class OrientationChoice { Auto, Portrait, Landscape };

// orbiline-print: the mazes the program builds, drawn as vectors on paper.
struct PrintOptions {
  int vertices = 0;
  int levels = 0;
  std::optional<int> second;  // unset: one picked at random
  bool solution = false;
  std::string output;                            // unset: a name made from the maze
  std::optional<Paper> paper;                    // unset: the locale's
  std::optional<OrientationChoice> orientation;  // unset: auto
  std::optional<std::string> title;
  std::optional<std::string> captionFormat;  // unset: "{n}" when there are several mazes
  bool nameLine = false;
  bool footer = false;                       // --footer: on, as it is by default
  bool noFooter = false;                     // --no-footer
  std::optional<double> lineWidthMm;         // unset: as the maze's printed size allows
  std::optional<std::string> lineWidthText;  // as given, for the command that remakes the page
  int sheet = 1;                             // mazes on a page, seconds S, S+1, ...
  int pages = 1;  // pages of mazes, the seconds running on from page to page
  std::optional<int> dpi;
  bool force = false;  // replace an output that is a read-only file
  bool help = false;
  friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// The exit status for a PrintError.
inline constexpr int kPrintUsageStatus = 2;

std::string printUsage();
// Parses the arguments after the program name; throws PrintError.  The whole
// line is read first, so an error anywhere in it is reported even beside
// --help; with --help and no such error the options needed for a page and
// the rules between options are not checked.
PrintOptions parsePrintArgs(const std::vector<std::string>& args);

// A caption from its format: {n} is the maze's number in the document, from
// 1, and {second} its second.
std::string captionOf(const std::string& format, int number, int second);

// The format a file name asks for, by its extension (any case).
std::optional<PrintFormat> formatOfName(std::string_view path);

// Letter where the locale's territory uses it, A4 everywhere else.  The name
// is a locale name as in LANG ("en_US.UTF-8").
Paper paperForLocaleName(std::string_view name);
// The paper a locale's LC_PAPER gives, in millimetres.
Paper paperForSize(int widthMm, int heightMm);
// The paper of the user's locale: LC_PAPER as the C library reads it from the
// environment, or, when that locale is not installed, the name in LC_ALL,
// LC_PAPER or LANG.
Paper defaultPaper();

// The command that makes the same pages again, as a shell reads it.
std::string remakeCommand(const PrintOptions& options, int second);

// The tool: usage on `out`, a one-line message on `err` for a PrintError
// (exit status 2) or a stop signal (128 + its number, looked for between the
// mazes and before the file is put in place), otherwise 0.
int printMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              StopSignals* stop = nullptr);

}  // namespace orbiline

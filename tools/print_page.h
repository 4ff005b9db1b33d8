#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/output_file.h"
#include "print_maze.h"

namespace orbiline {

enum class PrintFormat { Pdf, Svg, Png };

// A sheet of paper, in points (1/72 inch), portrait.
struct Paper {
  std::string_view name;
  double widthPt = 0;
  double heightPt = 0;
  friend bool operator==(const Paper&, const Paper&) = default;
};

inline constexpr Paper kA4{"a4", 595.2756, 841.8898};  // 210 x 297 mm
inline constexpr Paper kLetter{"letter", 612, 792};    // 8.5 x 11 in

// The screen's pixels are 1.2 times taller than wide on a 4:3 monitor; the
// page restores that aspect.
inline constexpr double kPixelAspect = 1.2;

// Everything that goes on the page besides the mazes themselves.
struct PageStyle {
  Paper paper = kA4;
  std::string title;
  std::string footer;
  double lineWidthMm = 0.35;
  bool solution = false;
  PrintFormat format = PrintFormat::Pdf;
  int dpi = 300;  // PNG only
};

// A point on the page, in points from the top left corner.
struct PagePoint {
  double x = 0;
  double y = 0;
};

// Where a maze lies on the page: screen pixel (x, y) goes to
// (left + scale x, top + scale 1.2 y).
struct MazePlacement {
  double left = 0;
  double top = 0;
  double scale = 1;

  PagePoint at(double x, double y) const {
    return {left + scale * x, top + scale * kPixelAspect * y};
  }
};

// One end of a wall: a corner of the corner table, or the wedge's apex.
struct WallEnd {
  int ring = 0;
  int column = 0;
  bool apex = false;
  friend bool operator==(const WallEnd&, const WallEnd&) = default;
};

struct WallSegment {
  WallEnd from;
  WallEnd to;
};

// Every side the screen shows closed, once each (a side between two cells is
// drawn by both on the screen), and the two lines of the goal wedge.
std::vector<WallSegment> wallSegments(const BuiltMaze& maze);

// Writes the document into `file`: one page with every maze on it; with the
// solution, a PDF gets a second page with the routes and the other formats
// show the routes on their one page.  A failure marks the file failed, for
// its commit to report.
void renderDocument(const std::vector<BuiltMaze>& mazes, const PageStyle& style, OutputFile& file);

}  // namespace orbiline

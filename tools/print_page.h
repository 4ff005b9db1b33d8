#pragma once

#include <vector>

#include "io/output_file.h"
#include "print_layout.h"
#include "print_maze.h"
#include "print_text.h"

namespace orbiline {

enum class PrintFormat { Pdf, Svg, Png };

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

// What goes into the file besides the plan of its pages.
struct DocumentStyle {
  PrintFormat format = PrintFormat::Pdf;
  int dpi = 300;  // PNG only
  bool solution = false;
  PageWords words;
};

// Writes the document into `file`: the mazes in pages of the plan's size,
// and with the solution their answers, in a PDF on pages of their own after
// all of them, in the other formats on their one page.  A failure marks the
// file failed, for its commit to report.
void renderDocument(const std::vector<BuiltMaze>& mazes, const DocumentStyle& style,
                    const PagePlan& plan, const Typesetter& typesetter, OutputFile& file);

}  // namespace orbiline

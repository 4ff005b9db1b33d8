#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maze/passage_grid.h"
#include "print_text.h"
#include "render/ring_geometry.h"

namespace orbiline {

// A sheet of paper, in points (1/72 inch), portrait.
struct Paper {
  std::string_view name;
  double widthPt = 0;
  double heightPt = 0;
  friend bool operator==(const Paper&, const Paper&) = default;
};

inline constexpr Paper kA4{"a4", 595.2756, 841.8898};  // 210 x 297 mm
inline constexpr Paper kLetter{"letter", 612, 792};    // 8.5 x 11 in

enum class Orientation { Portrait, Landscape };

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The screen's pixels are 1.2 times taller than wide on a 4:3 monitor; the
// page restores that aspect.  A maze unit is a screen pixel across and 1/1.2
// of one down, so that a circle of the monitor is a circle in maze units.
inline constexpr double kPixelAspect = 1.2;

// The narrowest a passage may be printed, between the walls' edges, and the
// thinnest wall a printer draws cleanly.
inline constexpr double kNarrowestPassageMm = 1.0;
inline constexpr double kThinnestLineMm = 0.1;

struct Point {
  double x = 0;
  double y = 0;
};

// What the marks and the page need of a maze's shape, in maze units, from
// its corner table alone: every maze of a shape has the same.
struct MazeFigure {
  double left = 0, top = 0, right = 0, bottom = 0;  // the outer ring's extent
  // The opening left in the start cell's outer side: its middle half, or as
  // wide as the cell is deep if that is more (the whole side at most).
  Point doorFrom;
  Point doorTo;
  Point outward;                // unit vector out of the maze through the opening
  std::vector<Point> centre;    // the innermost ring, round the central polygon
  Point apex;                   // the goal wedge's apex
  double narrowestPassage = 0;  // the shortest side a passage crosses, corner to corner
};

MazeFigure figureOf(const MazeShape& shape, const CornerTable& corners);

// The sizes of the words beside a maze, measured once: "Start" and "Finish"
// as the glyphs' ink at 1 pt, and the widest caption.
struct MarkWords {
  TextRect start;
  TextRect finish;
  double captionWidth = 0;  // 0: no captions
  double captionHeight = 0;
};

inline constexpr double kCaptionSizePt = 10;
MarkWords measureMarkWords(const Typesetter& typesetter, const std::vector<std::string>& captions);

// How large one maze is drawn.
struct MazeSize {
  double scale = 0;      // points per maze unit
  double lineWidth = 0;  // of the walls, in points
  double labelSize = 0;  // of "Start" and "Finish", in points
};

// The size at `scale`: the walls as given, or as wide as the passages allow
// (the narrowest passage at least 2.5 times the line, and 1 mm, and the line
// at most 0.5 mm); the labels as large as "Finish" fits in the centre, up to
// 12 pt.
MazeSize sizeAt(const MazeFigure& figure, double scale, std::optional<double> lineWidthPt,
                const MarkWords& words);

// Where a maze's marks go, in points from the page point of maze unit (0, 0).
struct MazeMarks {
  Point doorFrom;
  Point doorTo;
  Point arrowTip;
  Point arrowTail;
  double arrowHeadLength = 0;
  double arrowHeadHalfWidth = 0;
  double shaftWidth = 0;
  Point startCentre;   // the middle of the ink of "Start"
  Point finishCentre;  // the middle of the ink of "Finish"
  Point captionTop;    // the middle of the caption's top edge
  TextRect bounds;     // the maze, its marks and its caption
};

MazeMarks marksAt(const MazeFigure& figure, const MazeSize& size, const MarkWords& words);

// The words on the pages.
struct PageWords {
  std::string title;                  // empty: none
  bool nameLine = false;              // "Name ____ Date ____" under the title on the mazes' pages
  bool answers = false;               // the document has answer pages, "Answers" under their title
  std::string footer;                 // empty: none
  std::vector<std::string> captions;  // one for each maze; empty: none
};

struct LayoutRequest {
  Paper paper = kA4;
  std::optional<Orientation> orientation;  // unset: whichever draws the mazes larger
  int perPage = 1;
  std::optional<double> lineWidthMm;  // unset: as the maze's size allows
};

inline constexpr double kTitleSizePt = 16;
inline constexpr double kSublineSizePt = 11;
inline constexpr double kFooterSizePt = 8;
inline constexpr int kTitleLines = 3;  // a title that needs more is refused

// Where everything goes on a page; every page of a document has the same.
struct PagePlan {
  double widthPt = 0;
  double heightPt = 0;
  Orientation orientation = Orientation::Portrait;
  double margin = 0;
  double textWidth = 0;
  double titleTop = 0;
  double sublineTop = 0;
  double footerTop = 0;
  std::string footerLines;  // the footer broken into lines at its spaces only
  MazeSize size;
  MazeMarks marks;
  std::vector<Point> origins;  // the page point of maze unit (0, 0), for each maze of a page
};

// The page that draws the mazes largest, in the orientation asked or the
// better one.  Throws PrintError when the title does not fit, or when the
// mazes would be too small to solve or to mark, saying what would fit.
PagePlan planPages(const PageWords& words, const LayoutRequest& request, const MazeShape& shape,
                   const CornerTable& corners, const Typesetter& typesetter);

}  // namespace orbiline

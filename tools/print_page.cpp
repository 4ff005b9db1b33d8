#include "print_page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/picture.h"
#include "render/colours.h"
#include "render/maze_renderer.h"

namespace orbiline {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMarginMm = 15;
constexpr double kGapMm = 6;  // below the title, and between the mazes of a sheet
constexpr double kTitleSizePt = 16;
constexpr double kSmallSizePt = 8;  // the footer and the captions of a sheet
// The whole screen with its aspect restored, 320 x 240.
constexpr double kScreenSpanX = kScreenWidth;
constexpr double kScreenSpanY = kScreenHeight * kPixelAspect;

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// ---- The walls -----------------------------------------------------------

WallEnd corner(int ring, int column) { return WallEnd{ring, column, false}; }

bool closedToward(const BuiltMaze& maze, int level, int vertex, Direction d) {
  return !isOpen(maze.grid, cellAt(level, vertex), d);
}

}  // namespace

// A side is on the screen when either cell beside it draws it, so here it is
// closed when either cell's bit says so.  Column maxVertex + 1 is the closing
// column, which repeats column 0.
std::vector<WallSegment> wallSegments(const BuiltMaze& maze) {
  const MazeShape& shape = maze.shape;
  std::vector<WallSegment> walls;
  for (int l = 0; l <= shape.maxLevel; ++l) {
    for (int v = 0; v <= shape.maxVertex; ++v) {
      const int before = v == 0 ? shape.maxVertex : v - 1;
      const bool outer =
          closedToward(maze, l, v, Outward) || (l > 0 && closedToward(maze, l - 1, v, Inward));
      const bool radial =
          closedToward(maze, l, v, Counterclockwise) || closedToward(maze, l, before, Clockwise);
      if (outer) walls.push_back({corner(l, v), corner(l, v + 1)});
      if (radial) walls.push_back({corner(l, v), corner(l + 1, v)});
      if (l == shape.maxLevel && closedToward(maze, l, v, Inward)) {
        walls.push_back({corner(l + 1, v), corner(l + 1, v + 1)});
      }
    }
  }
  const WallEnd apex{0, 0, true};
  const int inner = shape.maxLevel + 1;
  walls.push_back({corner(inner, shape.goalVertex), apex});
  walls.push_back({apex, corner(inner, shape.goalVertex + 1)});
  return walls;
}

namespace {

// ---- The page ------------------------------------------------------------

using Cairo = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

PagePoint cornerPoint(const BuiltMaze& maze, const MazePlacement& at, int ring, int column) {
  return at.at(maze.corners.cornerX[ring][column], maze.corners.cornerY[ring][column]);
}

PagePoint endPoint(const BuiltMaze& maze, const MazePlacement& at, const WallEnd& end) {
  return end.apex ? at.at(kGoalApex.x, kGoalApex.y) : cornerPoint(maze, at, end.ring, end.column);
}

// The largest placement of the whole screen that fits the box, centred
// across it and standing at its top.
MazePlacement fitScreen(const Box& box) {
  const double scale = std::min(box.width / kScreenSpanX, box.height / kScreenSpanY);
  return {box.x + (box.width - kScreenSpanX * scale) / 2, box.y, scale};
}

struct Layout {
  std::vector<MazePlacement> mazes;
  double captionSize = 0;  // 0: no captions
};

// The grid of a sheet: of all column counts, the one that gives the mazes
// the largest scale.
Layout layOut(std::size_t count, const Box& area) {
  const double gap = kGapMm * kPointsPerMm;
  const double caption = count > 1 ? kSmallSizePt * 1.75 : 0;
  std::size_t bestColumns = 1;
  double bestScale = -1;
  for (std::size_t columns = 1; columns <= count; ++columns) {
    const std::size_t rows = (count + columns - 1) / columns;
    const double slotWidth = (area.width - gap * (columns - 1)) / columns;
    const double slotHeight = (area.height - gap * (rows - 1)) / rows - caption;
    const double scale = std::min(slotWidth / kScreenSpanX, slotHeight / kScreenSpanY);
    if (scale > bestScale) bestScale = scale, bestColumns = columns;
  }
  const double slotWidth = (area.width - gap * (bestColumns - 1)) / bestColumns;
  const double rowHeight = kScreenSpanY * bestScale + caption;
  const std::size_t rows = (count + bestColumns - 1) / bestColumns;
  // The grid stands in the middle of the area, with the space left over
  // shared above and below it.
  const double top = area.y + (area.height - rows * rowHeight - (rows - 1) * gap) / 2;
  Layout layout;
  layout.captionSize = count > 1 ? kSmallSizePt : 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Filled row by row.
    const std::size_t column = i % bestColumns;
    const std::size_t row = i / bestColumns;
    const double x = area.x + static_cast<double>(column) * (slotWidth + gap);
    const double y = top + static_cast<double>(row) * (rowHeight + gap);
    layout.mazes.push_back(fitScreen({x, y, slotWidth, kScreenSpanY * bestScale}));
  }
  return layout;
}

// One line of text centred on `centreX`, shrunk to fit `maxWidth`.
void showCentred(cairo_t* cr, const std::string& text, double centreX, double baseline, double size,
                 double maxWidth, cairo_font_weight_t weight) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  if (extents.x_advance > maxWidth) {
    cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
    cairo_text_extents(cr, text.c_str(), &extents);
  }
  cairo_move_to(cr, centreX - extents.x_advance / 2, baseline);
  cairo_show_text(cr, text.c_str());
}

// The route's cells filled as one band, as the program marks them, in the
// program's own colour for marked cells; one path, so the cells meet without
// seams.
void fillRoute(cairo_t* cr, const BuiltMaze& maze, const MazePlacement& at) {
  for (const Cell& cell : maze.route) {
    const int l = cell.level, v = cell.vertex;
    const PagePoint quad[] = {cornerPoint(maze, at, l, v), cornerPoint(maze, at, l, v + 1),
                              cornerPoint(maze, at, l + 1, v + 1), cornerPoint(maze, at, l + 1, v)};
    cairo_move_to(cr, quad[0].x, quad[0].y);
    for (int k = 1; k < 4; ++k) cairo_line_to(cr, quad[k].x, quad[k].y);
    cairo_close_path(cr);
  }
  // The screen's magenta, lightened so that the walls on it stay clear in
  // print.
  const Rgb mark = paletteColours(0, 1)[kMarkColour];
  const auto lighten = [](std::uint8_t c) { return (c + 255.0) / 2 / 255.0; };
  cairo_set_source_rgb(cr, lighten(mark.r), lighten(mark.g), lighten(mark.b));
  cairo_fill(cr);
}

// Each side is a line of its own: cairo merges the collinear steps of one
// polyline into one, and a side would then not be a line of the page.  Round
// caps close the corners where the sides meet.
void strokeWalls(cairo_t* cr, const BuiltMaze& maze, const MazePlacement& at, double width) {
  for (const WallSegment& wall : wallSegments(maze)) {
    const PagePoint from = endPoint(maze, at, wall.from);
    const PagePoint to = endPoint(maze, at, wall.to);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void drawPage(cairo_t* cr, const std::vector<BuiltMaze>& mazes, const PageStyle& style,
              bool withRoutes) {
  const Paper& paper = style.paper;
  const double margin = kMarginMm * kPointsPerMm;
  const double width = paper.widthPt - 2 * margin;
  const double centre = paper.widthPt / 2;

  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  cairo_set_source_rgb(cr, 0, 0, 0);
  const std::string title =
      withRoutes && !style.title.empty() ? style.title + ": solution" : style.title;
  showCentred(cr, title, centre, margin + kTitleSizePt, kTitleSizePt, width,
              CAIRO_FONT_WEIGHT_BOLD);
  showCentred(cr, style.footer, centre, paper.heightPt - margin, kSmallSizePt, width,
              CAIRO_FONT_WEIGHT_NORMAL);

  const double top = margin + kTitleSizePt * 1.3 + kGapMm * kPointsPerMm;
  const double bottom = paper.heightPt - margin - kSmallSizePt * 1.3 - kGapMm * kPointsPerMm;
  const Layout layout = layOut(mazes.size(), {margin, top, width, bottom - top});
  for (std::size_t i = 0; i < mazes.size(); ++i) {
    const MazePlacement& at = layout.mazes[i];
    if (withRoutes) fillRoute(cr, mazes[i], at);
    strokeWalls(cr, mazes[i], at, style.lineWidthMm * kPointsPerMm);
    if (layout.captionSize > 0) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      showCentred(cr, "second " + std::to_string(mazes[i].second),
                  at.left + kScreenSpanX * at.scale / 2,
                  at.top + kScreenSpanY * at.scale + layout.captionSize * 1.4, layout.captionSize,
                  kScreenSpanX * at.scale, CAIRO_FONT_WEIGHT_NORMAL);
    }
  }
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
}

// A failed step marks the file failed, so that its commit reports it; a write
// error the file saw itself comes first and is the one reported.
bool succeeded(cairo_status_t status, OutputFile& file) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  file.fail(std::string("cairo: ") + cairo_status_to_string(status));
  return false;
}

Surface vectorSurface(const PageStyle& style, OutputFile& file) {
  const Paper& paper = style.paper;
  if (style.format == PrintFormat::Svg) {
    return Surface(
        cairo_svg_surface_create_for_stream(writeBytes, &file, paper.widthPt, paper.heightPt),
        cairo_surface_destroy);
  }
  Surface surface(
      cairo_pdf_surface_create_for_stream(writeBytes, &file, paper.widthPt, paper.heightPt),
      cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, style.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "orbiline-print");
  return surface;
}

void renderVector(const std::vector<BuiltMaze>& mazes, const PageStyle& style, OutputFile& file) {
  Surface surface = vectorSurface(style, file);
  if (!succeeded(cairo_surface_status(surface.get()), file)) return;
  {
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    // A PDF can be handed out without its solution: the routes get a page of
    // their own.  A one-page format shows them on its page.
    const bool ownPage = style.format == PrintFormat::Pdf && style.solution;
    drawPage(cr.get(), mazes, style, style.solution && !ownPage);
    cairo_show_page(cr.get());
    if (ownPage) {
      drawPage(cr.get(), mazes, style, true);
      cairo_show_page(cr.get());
    }
    if (!succeeded(cairo_status(cr.get()), file)) return;
  }
  cairo_surface_finish(surface.get());
  succeeded(cairo_surface_status(surface.get()), file);
}

void renderPng(const std::vector<BuiltMaze>& mazes, const PageStyle& style, OutputFile& file) {
  const double pixelsPerPoint = style.dpi / 72.0;
  Surface surface(
      cairo_image_surface_create(
          CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(style.paper.widthPt * pixelsPerPoint)),
          static_cast<int>(std::lround(style.paper.heightPt * pixelsPerPoint))),
      cairo_surface_destroy);
  if (!succeeded(cairo_surface_status(surface.get()), file)) return;
  {
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    cairo_scale(cr.get(), pixelsPerPoint, pixelsPerPoint);
    drawPage(cr.get(), mazes, style, style.solution);
    if (!succeeded(cairo_status(cr.get()), file)) return;
  }
  succeeded(cairo_surface_write_to_png_stream(surface.get(), writeBytes, &file), file);
}

}  // namespace

void renderDocument(const std::vector<BuiltMaze>& mazes, const PageStyle& style, OutputFile& file) {
  if (style.format == PrintFormat::Png) {
    renderPng(mazes, style, file);
  } else {
    renderVector(mazes, style, file);
  }
}

}  // namespace orbiline

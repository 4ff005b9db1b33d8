#include "print_page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "io/png_file.h"
#include "platform/picture.h"
#include "render/colours.h"
#include "render/maze_renderer.h"

namespace orbiline {

namespace {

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

using Cairo = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

struct Colour {
  double r = 0, g = 0, b = 0;
};

Colour fromRgb(Rgb c, double lighten = 0) {
  const auto part = [&](std::uint8_t v) { return (v + (255.0 - v) * lighten) / 255.0; };
  return {part(c.r), part(c.g), part(c.b)};
}

// The start and finish are marked in the program's own colour for marked
// cells in its first palette, red (the goal wedge lightened); the routes in
// that of its second, magenta, lightened so that the walls on it stay clear
// in print.
Colour markColour() { return fromRgb(paletteColours(0, 0)[kMarkColour]); }
Colour routeColour() { return fromRgb(paletteColours(0, 1)[kMarkColour], 0.5); }
Colour wedgeColour() { return fromRgb(paletteColours(0, 0)[kMarkColour], 0.5); }
// The name line's rules, lighter than the walls.
constexpr Colour kRuleColour{0.35, 0.35, 0.35};

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Maze units to the page, for one maze.
struct Placement {
  Point origin;
  double scale = 1;

  Point at(Point unit) const { return {origin.x + scale * unit.x, origin.y + scale * unit.y}; }
  Point offset(Point p) const { return {origin.x + p.x, origin.y + p.y}; }
};

Point cornerPoint(const BuiltMaze& maze, const Placement& at, int ring, int column) {
  return at.at({static_cast<double>(maze.corners.cornerX[ring][column]),
                maze.corners.cornerY[ring][column] * kPixelAspect});
}

Point endPoint(const BuiltMaze& maze, const Placement& at, const WallEnd& end) {
  if (end.apex) return at.at({static_cast<double>(kGoalApex.x), kGoalApex.y * kPixelAspect});
  return cornerPoint(maze, at, end.ring, end.column);
}

// The route's cells filled as one band, as the program marks them; one path,
// so the cells meet without seams.
void fillRoute(cairo_t* cr, const BuiltMaze& maze, const Placement& at) {
  for (const Cell& cell : maze.route) {
    const int l = cell.level, v = cell.vertex;
    const Point quad[] = {cornerPoint(maze, at, l, v), cornerPoint(maze, at, l, v + 1),
                          cornerPoint(maze, at, l + 1, v + 1), cornerPoint(maze, at, l + 1, v)};
    cairo_move_to(cr, quad[0].x, quad[0].y);
    for (int k = 1; k < 4; ++k) cairo_line_to(cr, quad[k].x, quad[k].y);
    cairo_close_path(cr);
  }
  setColour(cr, routeColour());
  cairo_fill(cr);
}

void line(cairo_t* cr, Point from, Point to) {
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
}

// Each side is a line of its own: cairo merges the collinear steps of one
// polyline into one, and a side would then not be a line of the page.  Round
// caps close the corners where the sides meet.  The start cell's outer side
// is drawn as its two ends, with the opening between them.
void strokeWalls(cairo_t* cr, const BuiltMaze& maze, const Placement& at, const PagePlan& plan) {
  const WallSegment door{corner(0, 0), corner(0, 1)};
  for (const WallSegment& wall : wallSegments(maze)) {
    const Point from = endPoint(maze, at, wall.from);
    const Point to = endPoint(maze, at, wall.to);
    if (wall.from == door.from && wall.to == door.to) {
      line(cr, from, at.offset(plan.marks.doorFrom));
      line(cr, at.offset(plan.marks.doorTo), to);
    } else {
      line(cr, from, to);
    }
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, plan.size.lineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// The word with the middle of its ink at `centre`.
void showInkCentred(cairo_t* cr, const TextLayout& text, Point centre) {
  const TextRect ink = text.ink();
  text.draw(cr, centre.x - ink.x - ink.width / 2, centre.y - ink.y - ink.height / 2);
}

// The goal wedge filled, so that it reads as the way in and not as more walls.
void fillWedge(cairo_t* cr, const BuiltMaze& maze, const Placement& at) {
  const int inner = maze.shape.maxLevel + 1;
  const Point apex = endPoint(maze, at, WallEnd{0, 0, true});
  const Point left = cornerPoint(maze, at, inner, maze.shape.goalVertex);
  const Point right = cornerPoint(maze, at, inner, maze.shape.goalVertex + 1);
  cairo_move_to(cr, apex.x, apex.y);
  cairo_line_to(cr, left.x, left.y);
  cairo_line_to(cr, right.x, right.y);
  cairo_close_path(cr);
  setColour(cr, wedgeColour());
  cairo_fill(cr);
}

// An arrow from outside into the opening, with "Start" at its tail, and
// "Finish" in the centre above the goal wedge.
void drawMarks(cairo_t* cr, const Placement& at, const PagePlan& plan,
               const Typesetter& typesetter) {
  const MazeMarks& m = plan.marks;
  const Point tip = at.offset(m.arrowTip);
  const Point tail = at.offset(m.arrowTail);
  const double span = std::hypot(tip.x - tail.x, tip.y - tail.y);
  const Point along{(tip.x - tail.x) / span, (tip.y - tail.y) / span};
  const Point base{tip.x - along.x * m.arrowHeadLength, tip.y - along.y * m.arrowHeadLength};
  setColour(cr, markColour());
  line(cr, tail, base);
  cairo_set_line_width(cr, m.shaftWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
  cairo_move_to(cr, tip.x, tip.y);
  cairo_line_to(cr, base.x - along.y * m.arrowHeadHalfWidth,
                base.y + along.x * m.arrowHeadHalfWidth);
  cairo_line_to(cr, base.x + along.y * m.arrowHeadHalfWidth,
                base.y - along.x * m.arrowHeadHalfWidth);
  cairo_close_path(cr);
  cairo_fill(cr);

  const TextStyle label{plan.size.labelSize, true};
  showInkCentred(cr, typesetter.layout("Start", label), at.offset(m.startCentre));
  showInkCentred(cr, typesetter.layout("Finish", label), at.offset(m.finishCentre));
}

// "Name" and "Date" with a rule after each to write on, across the text's width.
void drawNameLine(cairo_t* cr, const PagePlan& plan, const Typesetter& typesetter) {
  const TextStyle style{kSublineSizePt, false};
  const TextLayout name = typesetter.layout("Name", style);
  const TextLayout date = typesetter.layout("Date", style);
  const double left = plan.margin;
  const double right = plan.margin + plan.textWidth;
  const double dateAt = left + plan.textWidth * 0.65;
  const double space = kSublineSizePt * 0.4;
  const double baseline = plan.sublineTop + name.baseline();
  cairo_set_source_rgb(cr, 0, 0, 0);
  name.draw(cr, left, plan.sublineTop);
  date.draw(cr, dateAt, plan.sublineTop);
  line(cr, {left + name.logical().width + space, baseline},
       {dateAt - 2 * kSublineSizePt, baseline});
  line(cr, {dateAt + date.logical().width + space, baseline}, {right, baseline});
  setColour(cr, kRuleColour);
  cairo_set_line_width(cr, 0.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

void drawPage(cairo_t* cr, const std::vector<BuiltMaze>& mazes, std::size_t first,
              const DocumentStyle& style, const PagePlan& plan, const Typesetter& typesetter,
              bool answers) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  const PageWords& words = style.words;
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!words.title.empty()) {
    typesetter.layout(words.title, {kTitleSizePt, true}, plan.textWidth)
        .draw(cr, plan.margin, plan.titleTop);
  }
  if (answers) {
    typesetter.layout("Answers", {kSublineSizePt, true}, plan.textWidth)
        .draw(cr, plan.margin, plan.sublineTop);
  } else if (words.nameLine) {
    drawNameLine(cr, plan, typesetter);
  }
  if (!words.footer.empty()) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    const TextLayout footer = typesetter.layout(plan.footerLines, {kFooterSizePt, false, true});
    footer.draw(cr, plan.margin + (plan.textWidth - footer.logical().width) / 2, plan.footerTop);
  }

  for (std::size_t k = 0; k < plan.origins.size(); ++k) {
    const BuiltMaze& maze = mazes[first + k];
    const Placement at{plan.origins[k], plan.size.scale};
    if (answers) fillRoute(cr, maze, at);
    fillWedge(cr, maze, at);
    strokeWalls(cr, maze, at, plan);
    drawMarks(cr, at, plan, typesetter);
    const std::string& caption = words.captions.empty() ? "" : words.captions[first + k];
    if (!caption.empty()) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      const TextLayout text = typesetter.layout(caption, {kCaptionSizePt, true});
      const TextRect box = text.logical();
      const Point top = at.offset(plan.marks.captionTop);
      text.draw(cr, top.x - box.x - box.width / 2, top.y);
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

Surface vectorSurface(const DocumentStyle& style, const PagePlan& plan, OutputFile& file) {
  if (style.format == PrintFormat::Svg) {
    return Surface(
        cairo_svg_surface_create_for_stream(writeBytes, &file, plan.widthPt, plan.heightPt),
        cairo_surface_destroy);
  }
  Surface surface(
      cairo_pdf_surface_create_for_stream(writeBytes, &file, plan.widthPt, plan.heightPt),
      cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 style.words.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "orbiline-print");
  return surface;
}

void renderVector(const std::vector<BuiltMaze>& mazes, const DocumentStyle& style,
                  const PagePlan& plan, const Typesetter& typesetter, OutputFile& file) {
  Surface surface = vectorSurface(style, plan, file);
  if (!succeeded(cairo_surface_status(surface.get()), file)) return;
  {
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    typesetter.drawOn(cr.get());
    // A PDF's mazes can be handed out without their answers, which follow on
    // pages of their own; a one-page format shows the answers on its page.
    const bool answerPages = style.format == PrintFormat::Pdf && style.solution;
    const std::size_t perPage = plan.origins.size();
    for (std::size_t first = 0; first < mazes.size(); first += perPage) {
      drawPage(cr.get(), mazes, first, style, plan, typesetter, style.solution && !answerPages);
      cairo_show_page(cr.get());
    }
    for (std::size_t first = 0; answerPages && first < mazes.size(); first += perPage) {
      drawPage(cr.get(), mazes, first, style, plan, typesetter, true);
      cairo_show_page(cr.get());
    }
    if (!succeeded(cairo_status(cr.get()), file)) return;
  }
  cairo_surface_finish(surface.get());
  succeeded(cairo_surface_status(surface.get()), file);
}

// Cairo's pixels are 32-bit words, 0xXXRRGGBB in the machine's byte order.
RgbImage rgbOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  RgbImage image{
      cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), {}};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint8_t* out = image.rgb.data();
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + 4 * x, sizeof pixel);
      *out++ = static_cast<std::uint8_t>(pixel >> 16);
      *out++ = static_cast<std::uint8_t>(pixel >> 8);
      *out++ = static_cast<std::uint8_t>(pixel);
    }
  }
  return image;
}

void renderPng(const std::vector<BuiltMaze>& mazes, const DocumentStyle& style,
               const PagePlan& plan, const Typesetter& typesetter, OutputFile& file) {
  const double pixelsPerPoint = style.dpi / 72.0;
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                 static_cast<int>(std::lround(plan.widthPt * pixelsPerPoint)),
                                 static_cast<int>(std::lround(plan.heightPt * pixelsPerPoint))),
      cairo_surface_destroy);
  if (!succeeded(cairo_surface_status(surface.get()), file)) return;
  {
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    cairo_scale(cr.get(), pixelsPerPoint, pixelsPerPoint);
    typesetter.drawOn(cr.get());
    drawPage(cr.get(), mazes, 0, style, plan, typesetter, style.solution);
    if (!succeeded(cairo_status(cr.get()), file)) return;
  }
  encodePng(file, rgbOf(surface.get()), style.dpi);
}

}  // namespace

void renderDocument(const std::vector<BuiltMaze>& mazes, const DocumentStyle& style,
                    const PagePlan& plan, const Typesetter& typesetter, OutputFile& file) {
  if (style.format == PrintFormat::Png) {
    renderPng(mazes, style, plan, typesetter, file);
  } else {
    renderVector(mazes, style, plan, typesetter, file);
  }
}

}  // namespace orbiline

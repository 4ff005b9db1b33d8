/*
 * Finds the largest scale at which the mazes of one page fit together with their words and marks,
 * and refuses a page whose mazes could not be solved or labelled. planPages reduces the maze to a
 * figure in unscaled units, measures the words and compares the allowed orientations; for each,
 * frameOf sets aside the text, bestGrid tries the column counts and largestScale searches for the
 * scale. That search and the final plan both go through sizeAt and marksAt, so what is measured is
 * what gets placed. Scaled lengths are in points and y grows downwards. When the best page still
 * falls short, refuse looks for smaller requests that do fit and throws PrintError.
 */
#include "print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "print_maze.h"
#include "render/maze_renderer.h"

namespace orbiline {

namespace {

// Names ending in Mm are millimetres and have to be multiplied by kPointsPerMm before they meet
// page coordinates; those ending in Pt are points already.
constexpr double kMarginMm = 12;
constexpr double kGapMm = 6;        // between the mazes of a sheet
constexpr double kHeaderGapMm = 5;  // below the title or the line under it
constexpr double kFooterGapMm = 4;  // above the footer
// Limits only the width chosen automatically; a width the user gives may be larger.
constexpr double kWidestLineMm = 0.5;
constexpr double kPassagePerLine = 2.5;  // the narrowest passage, in lines
constexpr double kLargestLabelPt = 12;
constexpr double kSmallestLabelPt = 5;
constexpr TextStyle kFooterStyle{kFooterSizePt, false, true};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point a) { return std::hypot(a.x, a.y); }

// Table heights are stretched by kPixelAspect so that x and y share one unit. Lengths and right
// angles would be wrong if taken from the raw table. Ring 0 is the outline, and ring maxLevel + 1
// surrounds the centre.
Point cornerOf(const CornerTable& corners, int ring, int column) {
  return {static_cast<double>(corners.cornerX[ring][column]),
          static_cast<double>(corners.cornerY[ring][column]) * kPixelAspect};
}

// The sides a passage can cross: every side between two cells, the start
// cell's opening and the goal cell's way into the centre.
double narrowestSide(const MazeShape& shape, const CornerTable& corners, double door) {
  // Starts from the door because the rest of the outer ring is closed wall, which is also why
  // sides along ring 0 are left out below.
  double narrowest = door;
  for (int r = 0; r <= shape.maxLevel; ++r) {
    for (int c = 0; c <= shape.maxVertex; ++c) {
      // The spoke between two neighbouring cells of a ring. Together with the side along the ring
      // below, this reads the corners up to column maxVertex + 1 and ring maxLevel + 1, so the
      // table has to be filled that far.
      narrowest =
          std::min(narrowest, length(cornerOf(corners, r, c) - cornerOf(corners, r + 1, c)));
      if (r > 0) {
        narrowest =
            std::min(narrowest, length(cornerOf(corners, r, c) - cornerOf(corners, r, c + 1)));
      }
    }
  }
  // Of the sides round the centre only the goal cell's is open, so a shorter one elsewhere does
  // not matter.
  const int inner = shape.maxLevel + 1;
  return std::min(narrowest, length(cornerOf(corners, inner, shape.goalVertex) -
                                    cornerOf(corners, inner, shape.goalVertex + 1)));
}

}  // namespace

MazeFigure figureOf(const MazeShape& shape, const CornerTable& corners) {
  MazeFigure figure;
  figure.left = figure.top = std::numeric_limits<double>::max();
  figure.right = figure.bottom = std::numeric_limits<double>::lowest();
  for (int c = 0; c <= shape.maxVertex; ++c) {
    const Point p = cornerOf(corners, 0, c);
    figure.left = std::min(figure.left, p.x);
    figure.right = std::max(figure.right, p.x);
    figure.top = std::min(figure.top, p.y);
    figure.bottom = std::max(figure.bottom, p.y);
    // Collected in column order, because finishFit takes neighbouring entries as the ends of one
    // edge.
    figure.centre.push_back(cornerOf(corners, shape.maxLevel + 1, c));
  }
  figure.apex = {static_cast<double>(kGoalApex.x), kGoalApex.y * kPixelAspect};

  const Point from = cornerOf(corners, 0, 0);
  const Point to = cornerOf(corners, 0, 1);
  const double side = length(to - from);
  // The door is as wide as the first spoke is long, but at least half the side and at most all of
  // it. With a side of 20, spokes of 6, 14 and 25 give doors of 10, 14 and 20.
  const double door = std::min(side, std::max(side / 2, length(cornerOf(corners, 1, 0) - from)));
  const Point along = (1 / side) * (to - from);
  const Point middle = 0.5 * (from + to);
  figure.doorFrom = middle - (door / 2) * along;
  figure.doorTo = middle + (door / 2) * along;
  // A perpendicular to the side may point either way, depending on which way the columns run, so
  // it is turned round if it points towards the apex.
  Point normal{along.y, -along.x};
  if (dot(normal, middle - figure.apex) < 0) normal = -1.0 * normal;
  figure.outward = normal;
  figure.narrowestPassage = narrowestSide(shape, corners, door);
  return figure;
}

MarkWords measureMarkWords(const Typesetter& typesetter, const std::vector<std::string>& captions) {
  // Unhinted text grows in proportion to its size: measured large, scaled to 1 pt.
  constexpr double kReference = 100;
  const auto perPoint = [&](const char* word) {
    const TextRect ink = typesetter.layout(word, {kReference, true}).ink();
    return TextRect{ink.x / kReference, ink.y / kReference, ink.width / kReference,
                    ink.height / kReference};
  };
  // These two boxes are for a size of 1 pt and get multiplied by the label size later. Caption
  // sizes below are already in points, because captions do not grow with the maze.
  MarkWords words{perPoint("Start"), perPoint("Finish"), 0, 0};
  // The largest width and height over the whole document are kept, so that one layout holds for
  // each page. If all captions are empty the width stays 0, which marksAt takes as no caption.
  for (const std::string& caption : captions) {
    if (caption.empty()) continue;
    const TextRect box = typesetter.layout(caption, {kCaptionSizePt, true}).logical();
    words.captionWidth = std::max(words.captionWidth, box.width);
    words.captionHeight = std::max(words.captionHeight, box.height);
  }
  return words;
}

namespace {

// The largest size of "Finish" whose ink fits in the central polygon above
// the wedge's apex, clear of the walls.  Each edge of the (convex) polygon
// and each corner of the word's box give one linear bound on the size.
double finishFit(const MazeFigure& figure, double scale, double lineWidth, const MarkWords& words) {
  constexpr double kEdgeClearance = 0.15;  // of the label size, beyond the line's half width
  constexpr double kApexClearance = 0.2;
  const double kw = words.finish.width;
  const double kh = words.finish.height;
  // The average of the corners lies inside a convex polygon, so it tells which side of each edge
  // is the inner one.
  Point middle;
  for (Point p : figure.centre) middle = middle + (1.0 / figure.centre.size()) * p;
  double fit = kLargestLabelPt;
  const std::size_t n = figure.centre.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = figure.centre[i];
    const Point edge = figure.centre[(i + 1) % n] - p;
    // Two corners that coincide give no direction, and normalising would divide by zero.
    if (length(edge) == 0) continue;
    Point u = (1 / length(edge)) * Point{edge.y, -edge.x};
    if (dot(u, middle - p) < 0) u = -1.0 * u;
    // The room between the apex and this edge, in points, measured along the inward normal. Half a
    // line is taken off for the edge's own wall and a share that depends on the slope for the
    // wedge's line, on which the word rests.
    const double reach = dot(u, figure.apex - p) * scale - (1 + u.y) * lineWidth / 2;
    for (double across : {-1.0, 1.0}) {
      for (double up : {0.0, 1.0}) {
        // The room one corner of the word uses per point of label size. For a level top edge 10 pt
        // above the apex, a 1 pt line and a word height of 0.8, reach is 9 and the upper corners
        // cost 0.15 + 0.2 + 0.8 = 1.15, so the size is at most 7.8.
        const double cost =
            kEdgeClearance - across * u.x * kw / 2 + u.y * (kApexClearance + up * kh);
        // With a cost of zero or less, a larger word does not bring this corner nearer to the
        // edge, so there is no upper bound; if the room is already negative, no size is accepted.
        if (cost > 0) {
          fit = std::min(fit, reach / cost);
        } else if (reach < 0) {
          return 0;
        }
      }
    }
  }
  return std::max(fit, 0.0);
}

}  // namespace

MazeSize sizeAt(const MazeFigure& figure, double scale, std::optional<double> lineWidthPt,
                const MarkWords& words) {
  // The automatic line is the smallest of three limits: the widest line, a share that leaves 2.5
  // line widths of clear passage, and what remains beside the narrowest allowed passage. With 1 mm
  // as that minimum, a 2.1 mm side gives 0.5 mm and a 1.2 mm side 0.2 mm. The result can be
  // negative when there is no room at all; shortfallOf relies on seeing that.
  const double passage = figure.narrowestPassage * scale;
  const double line = lineWidthPt
                          ? *lineWidthPt
                          : std::min({kWidestLineMm * kPointsPerMm, passage / (1 + kPassagePerLine),
                                      passage - kNarrowestPassageMm * kPointsPerMm});
  return {scale, line, finishFit(figure, scale, std::max(line, 0.0), words)};
}

namespace {

// Starts inside out, so the first box added sets all four sides.
struct Extent {
  double left = std::numeric_limits<double>::max();
  double top = std::numeric_limits<double>::max();
  double right = std::numeric_limits<double>::lowest();
  double bottom = std::numeric_limits<double>::lowest();

  void add(Point p, double halfWidth, double halfHeight) {
    left = std::min(left, p.x - halfWidth);
    right = std::max(right, p.x + halfWidth);
    top = std::min(top, p.y - halfHeight);
    bottom = std::max(bottom, p.y + halfHeight);
  }
};

}  // namespace

// Positions are in points from the maze's own origin, not the page's. The arrow and the gaps round
// the words are multiples of the label size, so they shrink with it.
MazeMarks marksAt(const MazeFigure& figure, const MazeSize& size, const MarkWords& words) {
  const double s = size.scale;
  const double f = size.labelSize;
  // The search for a scale also tries sizes with no room for a line, where the width is negative;
  // those count as zero here.
  const double w = std::max(size.lineWidth, 0.0);
  MazeMarks marks;
  marks.doorFrom = s * figure.doorFrom;
  marks.doorTo = s * figure.doorTo;
  // The arrow comes in square to the wall and ends in the opening.
  const Point n = figure.outward;
  marks.arrowTip = 0.5 * (marks.doorFrom + marks.doorTo);
  marks.arrowTail = marks.arrowTip + (2.2 * f) * n;
  marks.arrowHeadLength = 0.7 * f;
  marks.arrowHeadHalfWidth = 0.35 * f;
  marks.shaftWidth = std::max(w, 0.12 * f);
  const double startWidth = words.start.width * f;
  const double startHeight = words.start.height * f;
  // How far the word's box extends from its centre along the arrow: half its height for an upright
  // arrow, half its width for a level one. Adding it leaves the same gap of 0.3 label sizes
  // whatever the direction.
  const double reach = std::abs(n.x) * startWidth / 2 + std::abs(n.y) * startHeight / 2;
  marks.startCentre = marks.arrowTail + (0.3 * f + reach) * n;
  // The lower edge of the ink stays half a line and 0.2 label sizes above the apex. That 0.2 has
  // to equal kApexClearance in finishFit, or the size found there no longer fits.
  marks.finishCentre = {figure.apex.x * s,
                        figure.apex.y * s - w / 2 - 0.2 * f - words.finish.height * f / 2};

  Extent extent;
  // Two opposite corners are enough to bring in the whole outline, since they come from its
  // bounding box.
  extent.add({figure.left * s, figure.top * s}, w / 2, w / 2);
  extent.add({figure.right * s, figure.bottom * s}, w / 2, w / 2);
  extent.add(marks.arrowTail, marks.shaftWidth, marks.shaftWidth);
  extent.add(marks.startCentre, startWidth / 2, startHeight / 2);
  marks.captionTop = {(figure.left + figure.right) / 2 * s,
                      figure.bottom * s + w / 2 + 0.3 * words.captionHeight};
  if (words.captionWidth > 0) {
    extent.add(marks.captionTop + Point{0, words.captionHeight / 2}, words.captionWidth / 2,
               words.captionHeight / 2);
  }
  // The block need not start at the maze's origin, so x and y can be other than zero; planPages
  // takes them off when it places the maze.
  marks.bounds = {extent.left, extent.top, extent.right - extent.left, extent.bottom - extent.top};
  return marks;
}

namespace {

struct Area {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The largest scale at which a maze with its marks fits a slot; the block
// grows with the scale, so halving the interval finds it.
double largestScale(const MazeFigure& figure, std::optional<double> lineWidthPt,
                    const MarkWords& words, double slotWidth, double slotHeight) {
  // Gaps and page text can use up all the space, which leaves a slot of zero or negative size.
  if (slotWidth <= 0 || slotHeight <= 0) return 0;
  double low = 0;
  // At this scale the bare outline just fits, and marks only add to it, so no larger scale has to
  // be tried.
  double high =
      std::min(slotWidth / (figure.right - figure.left), slotHeight / (figure.bottom - figure.top));
  for (int k = 0; k < 50; ++k) {
    const double mid = (low + high) / 2;
    const TextRect b = marksAt(figure, sizeAt(figure, mid, lineWidthPt, words), words).bounds;
    (b.width <= slotWidth && b.height <= slotHeight ? low : high) = mid;
  }
  // Apart from the initial zero, low only takes scales that were tested and fit, while high may be
  // slightly too large. Fifty halvings leave a difference far below anything visible.
  return low;
}

struct Grid {
  int columns = 1;
  int rows = 1;
  double scale = 0;
};

Grid bestGrid(const MazeFigure& figure, std::optional<double> lineWidthPt, const MarkWords& words,
              int count, const Area& area) {
  const double gap = kGapMm * kPointsPerMm;
  Grid best;
  for (int columns = 1; columns <= count; ++columns) {
    // Rounded up, so seven mazes in three columns take three rows. Five mazes in four columns take
    // two, and that grid is skipped next because three columns of two rows already hold them.
    const int rows = (count + columns - 1) / columns;
    // A grid with a wholly empty last row or column is a smaller grid's.
    if ((columns - 1) * rows >= count) continue;
    const double slotWidth = (area.width - gap * (columns - 1)) / columns;
    const double slotHeight = (area.height - gap * (rows - 1)) / rows;
    const double scale = largestScale(figure, lineWidthPt, words, slotWidth, slotHeight);
    // On a tie the grid with fewer columns stays. If nothing fits, the result is one slot with
    // scale 0, which shortfallOf then reports.
    if (scale > best.scale) best = {columns, rows, scale};
  }
  return best;
}

// A command is broken only between its words, never after a hyphen inside
// an option's name, so that it reads back as typed.
std::string brokenAtSpaces(const std::string& text, const TextStyle& style, double width,
                           const Typesetter& typesetter) {
  std::string lines, line;
  std::size_t at = 0;
  // Words are added to a line while it fits. The condition includes the end of the text because a
  // trailing space leaves one last empty word; after the last word, at lies beyond the size and
  // the loop stops.
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string longer = line.empty() ? word : std::string(line).append(" ").append(word);
    // The first word of a line is accepted whatever its width, so a word wider than the page
    // stands alone instead of leaving an empty line before it.
    if (!line.empty() && typesetter.layout(longer, style).logical().width > width) {
      lines += line + "\n";
      line = word;
    } else {
      line = longer;
    }
    at = end + 1;
  }
  return lines + line;
}

// The page's words and the space they leave for the mazes.
struct Frame {
  PagePlan plan;
  Area area;
  int titleLines = 0;
};

Frame frameOf(const PageWords& words, double width, double height, const Typesetter& typesetter) {
  Frame frame;
  PagePlan& plan = frame.plan;
  plan.widthPt = width;
  plan.heightPt = height;
  plan.margin = kMarginMm * kPointsPerMm;
  plan.textWidth = width - 2 * plan.margin;
  // y moves down from the top margin and bottom moves up from the lower one; the mazes get what
  // lies between. With much text that height can be negative, and largestScale then answers 0.
  double y = plan.margin;
  plan.titleTop = y;
  if (!words.title.empty()) {
    const TextLayout title = typesetter.layout(words.title, {kTitleSizePt, true}, plan.textWidth);
    frame.titleLines = title.lines();
    y += title.logical().height;
  }
  plan.sublineTop = y;
  // The name line and the heading for answers share one strip, so space is taken once even if both
  // are wanted. The word measured only supplies the height of a line.
  if (words.nameLine || words.answers) {
    y += typesetter.layout("Answers", {kSublineSizePt, true}).logical().height * 1.4;
  }
  // The gap is added only below something; without a title or subline the mazes start right at the
  // margin.
  if (y > plan.margin) y += kHeaderGapMm * kPointsPerMm;
  double bottom = height - plan.margin;
  if (!words.footer.empty()) {
    // The broken text is stored in the plan and measured without a width, so the height set aside
    // belongs to exactly these lines.
    plan.footerLines = brokenAtSpaces(words.footer, kFooterStyle, plan.textWidth, typesetter);
    bottom -= typesetter.layout(plan.footerLines, kFooterStyle).logical().height;
    plan.footerTop = bottom;
    bottom -= kFooterGapMm * kPointsPerMm;
  }
  frame.area = {plan.margin, y, plan.textWidth, bottom - y};
  return frame;
}

struct Candidate {
  Frame frame;
  Grid grid;
  MazeSize size;
};

std::optional<double> lineWidthPoints(const LayoutRequest& request) {
  if (!request.lineWidthMm) return std::nullopt;
  return *request.lineWidthMm * kPointsPerMm;
}

// The best page in each orientation the request allows whose title fits;
// nullopt when the title fits in none.
std::optional<Candidate> bestPage(const PageWords& words, const LayoutRequest& request,
                                  const MazeFigure& figure, const MarkWords& marks,
                                  const Typesetter& typesetter) {
  std::optional<Candidate> best;
  for (Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
    if (request.orientation && *request.orientation != orientation) continue;
    const bool portrait = orientation == Orientation::Portrait;
    // Paper sizes are stored upright, and landscape swaps the two sides.
    const double width = portrait ? request.paper.widthPt : request.paper.heightPt;
    const double height = portrait ? request.paper.heightPt : request.paper.widthPt;
    Frame frame = frameOf(words, width, height, typesetter);
    if (frame.titleLines > kTitleLines) continue;
    frame.plan.orientation = orientation;
    const Grid grid =
        bestGrid(figure, lineWidthPoints(request), marks, request.perPage, frame.area);
    // The first page is kept even at scale 0, so that refuse has something to describe. A later
    // one has to be strictly larger, so portrait wins a tie.
    if (!best || grid.scale > best->grid.scale) {
      best = Candidate{frame, grid, sizeAt(figure, grid.scale, lineWidthPoints(request), marks)};
    }
  }
  return best;
}

// Line blames a width the user gave, Passages the size of the maze, and Finish a centre too small
// for its label.
enum class Shortfall { None, Line, Passages, Finish };

Shortfall shortfallOf(const MazeFigure& figure, const MazeSize& size, bool lineGiven) {
  const double passage = figure.narrowestPassage * size.scale;
  // The automatic line may take exactly what the narrowest passage leaves over, and rounding can
  // then put the difference a hair below the limit; the small tolerance keeps such pages.
  if (passage - size.lineWidth < kNarrowestPassageMm * kPointsPerMm - 1e-9) {
    return lineGiven ? Shortfall::Line : Shortfall::Passages;
  }
  // An automatic line is thinned to keep the passages open, so one below the thinnest width also
  // means that the maze is too small.
  if (!lineGiven && size.lineWidth < kThinnestLineMm * kPointsPerMm - 1e-9) {
    return Shortfall::Passages;
  }
  // Tested last, so passages that are too narrow are named before a missing label.
  if (size.labelSize < kSmallestLabelPt) return Shortfall::Finish;
  return Shortfall::None;
}

bool fits(const PageWords& words, const LayoutRequest& request, const MazeShape& shape,
          const MarkWords& marks, const Typesetter& typesetter) {
  AngleTable angles;
  CornerTable corners;
  // A trial shape has no built maze, so its corners are computed here. The word measurements are
  // passed in because they do not depend on the shape.
  computeCornerTables(shape, angles, corners);
  const MazeFigure figure = figureOf(shape, corners);
  const std::optional<Candidate> page = bestPage(words, request, figure, marks, typesetter);
  return page &&
         shortfallOf(figure, page->size, request.lineWidthMm.has_value()) == Shortfall::None;
}

std::string shapeName(const MazeShape& shape) {
  // The shape stores the highest index, so a maxVertex of 11 is shown as 12 vertices.
  return std::to_string(shape.maxVertex + 1) + " × " + std::to_string(shape.maxLevel + 1);
}

// To a hundredth of a millimetre, rounded down: a width said to fit does.
std::string millimetres(double points) {
  char text[32];
  // Rounding down turns 1.239 into "1.23 mm"; rounding to the nearest could name a line width
  // slightly too large to keep the passages open.
  std::snprintf(text, sizeof text, "%.2f mm", std::floor(points / kPointsPerMm * 100) / 100);
  return text;
}

// What does fit: fewer mazes on the page, or the largest smaller shape with
// the same levels, and with the same vertices.
std::string whatFits(const PageWords& words, const LayoutRequest& request, const MazeShape& shape,
                     const MarkWords& marks, const Typesetter& typesetter) {
  std::vector<std::string> choices;
  // Counting down makes the first fit the largest one. Each trial plans a whole page anew, so this
  // search is left to the path that ends in an error.
  for (int count = request.perPage - 1; count >= 1; --count) {
    LayoutRequest fewer = request;
    fewer.perPage = count;
    if (fits(words, fewer, shape, marks, typesetter)) {
      choices.push_back(std::string("--sheet ").append(std::to_string(count)));
      break;
    }
  }
  const auto smaller = [&](auto change, int low, int high) {
    for (int value = high; value >= low; --value) {
      MazeShape other = shape;
      change(other, value);
      // The old goal column may lie outside a shape with fewer vertices, and narrowestSide uses it
      // as an index.
      other.goalVertex = other.maxVertex / 2;
      if (fits(words, request, other, marks, typesetter)) {
        choices.push_back(shapeName(other));
        return;
      }
    }
  };
  // The lower limits are highest indices: 2 and 1 stand for 3 vertices and 2 levels, the least the
  // options accept. If the shape is already that small, the loop does not run.
  smaller([](MazeShape& s, int v) { s.maxVertex = v; }, 2, shape.maxVertex - 1);
  smaller([](MazeShape& s, int l) { s.maxLevel = l; }, 1, shape.maxLevel - 1);
  if (choices.empty()) return "; nothing smaller fits either";
  std::string text = "; what fits: " + choices[0];
  for (std::size_t k = 1; k < choices.size(); ++k) text += ", or " + choices[k];
  return text;
}

// "an a4 page", "a landscape letter page".
std::string pageName(const LayoutRequest& request) {
  std::string name(request.paper.name);
  if (request.orientation) {
    name.insert(0, *request.orientation == Orientation::Portrait ? "portrait " : "landscape ");
  }
  return (name.front() == 'a' ? "an " : "a ") + name + " page";
}

[[noreturn]] void refuse(Shortfall shortfall, const Candidate& page, const PageWords& words,
                         const LayoutRequest& request, const MazeShape& shape,
                         const MazeFigure& figure, const MarkWords& marks,
                         const Typesetter& typesetter) {
  const double passage = figure.narrowestPassage * page.size.scale;
  if (shortfall == Shortfall::Line) {
    // The widest line that still leaves the narrowest allowed passage. If even the thinnest line
    // is wider than that, changing --line-width cannot help, and the maze is reported as too small
    // instead.
    const double widest = passage - kNarrowestPassageMm * kPointsPerMm;
    if (widest >= kThinnestLineMm * kPointsPerMm) {
      char width[32];
      std::snprintf(width, sizeof width, "%g", *request.lineWidthMm);
      throw PrintError(std::string("--line-width ") + width + " leaves the narrowest passages of " +
                       shapeName(shape) + " on " + pageName(request) + " " +
                       millimetres(std::max(passage - page.size.lineWidth, 0.0)) +
                       " wide, under 1 mm; at most " + millimetres(widest) + " keeps them open");
    }
    shortfall = Shortfall::Passages;
  }
  const bool one = request.perPage == 1;
  const std::string what = (one ? "a maze of " : std::to_string(request.perPage) + " mazes of ") +
                           shapeName(shape) + " on " + pageName(request);
  // Without a given width the message assumes the thinnest line, since the automatic one may be
  // negative here. The passage it names is therefore the widest this page could offer.
  const double line = request.lineWidthMm ? page.size.lineWidth : kThinnestLineMm * kPointsPerMm;
  const std::string why =
      shortfall == Shortfall::Passages
          ? (one ? " would be too small to solve: its narrowest passage would be "
                 : " would be too small to solve: their narrowest passage would be ") +
                millimetres(std::max(passage - line, 0.0)) + " wide, under 1 mm"
          : (one ? " would be too small to mark: \"Finish\" does not fit in its centre"
                 : " would be too small to mark: \"Finish\" does not fit in their centres");
  throw PrintError(what + why + whatFits(words, request, shape, marks, typesetter));
}

}  // namespace

PagePlan planPages(const PageWords& words, const LayoutRequest& request, const MazeShape& shape,
                   const CornerTable& corners, const Typesetter& typesetter) {
  const MazeFigure figure = figureOf(shape, corners);
  const MarkWords marks = measureMarkWords(typesetter, words.captions);
  const std::optional<Candidate> page = bestPage(words, request, figure, marks, typesetter);
  if (!page) {
    // bestPage gives nothing only when the title has too many lines in each allowed orientation.
    // The page is framed again to count them, upright unless landscape was asked for.
    const bool portrait = request.orientation != Orientation::Landscape;
    const Frame frame =
        frameOf(words, portrait ? request.paper.widthPt : request.paper.heightPt,
                portrait ? request.paper.heightPt : request.paper.widthPt, typesetter);
    throw PrintError("--title is too long: it takes " + std::to_string(frame.titleLines) +
                     " lines on " + pageName(request) + ", and at most " +
                     std::to_string(kTitleLines) + " fit");
  }
  const Shortfall shortfall = shortfallOf(figure, page->size, request.lineWidthMm.has_value());
  if (shortfall != Shortfall::None) {
    // Does not return, so the code below deals only with a page that passed each check.
    refuse(shortfall, *page, words, request, shape, figure, marks, typesetter);
  }

  PagePlan plan = page->frame.plan;
  plan.size = page->size;
  plan.marks = marksAt(figure, plan.size, marks);
  const Area& area = page->frame.area;
  const Grid& grid = page->grid;
  const double gap = kGapMm * kPointsPerMm;
  // Has to match the slot arithmetic in bestGrid, where the scale was found; otherwise the blocks
  // would no longer fit their slots.
  const double slotWidth = (area.width - gap * (grid.columns - 1)) / grid.columns;
  const double slotHeight = (area.height - gap * (grid.rows - 1)) / grid.rows;
  const TextRect& b = plan.marks.bounds;
  for (int i = 0; i < request.perPage; ++i) {
    // Filled row by row; each maze in the middle of its slot.
    const int column = i % grid.columns;
    const int row = i / grid.columns;
    const double x = area.x + column * (slotWidth + gap) + slotWidth / 2;
    const double y = area.y + row * (slotHeight + gap) + slotHeight / 2;
    // Centres the block, not the origin. With a slot centre at 100 and bounds from -20 with width
    // 60, the origin goes to 90 and the block covers 70 to 130.
    plan.origins.push_back({x - b.x - b.width / 2, y - b.y - b.height / 2});
  }
  return plan;
}

}  // namespace orbiline

#include "print.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/png_file.h"
#include "replay.h"
#include "support/scratch_folder.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Json = nlohmann::json;

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMarginPt = 15 * kPointsPerMm;

struct Point {
  double x = 0;
  double y = 0;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// ---- What the program itself shows, through orbiline-replay -------------

// The state and the final picture of a run of choice 2 with these answers.
struct ReplayView {
  Json state;
  RgbImage picture;

  int maxVertex() const { return state["shape"]["maxVertex"]; }
  int maxLevel() const { return state["shape"]["maxLevel"]; }
  int goalVertex() const { return state["shape"]["goalVertex"]; }
  int mask(int level, int vertex) const { return state["grid"][level][vertex]; }
  Point corner(int ring, int column) const {
    return {state["cornerX"][ring][column], state["cornerY"][ring][column]};
  }
};

// A side or a wedge line between two screen points.
struct Side {
  Point a;
  Point b;
};

// The closed sides as the screen draws them (a side shared by two cells is
// one side), and the two lines of the wedge.
std::vector<Side> screenWalls(const ReplayView& view) {
  struct Rule {
    int bit;
    int r1, c1, r2, c2;  // corners relative to the cell's outer corner on vertex v
  };
  constexpr Rule kRules[] = {{1, 0, 0, 0, 1}, {8, 0, 0, 1, 0}, {4, 1, 0, 1, 1}, {2, 0, 1, 1, 1}};
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> seen;
  std::vector<Side> sides;
  for (int l = 0; l <= view.maxLevel(); ++l) {
    for (int v = 0; v <= view.maxVertex(); ++v) {
      for (const Rule& rule : kRules) {
        if (view.mask(l, v) & rule.bit) continue;
        const Point a = view.corner(l + rule.r1, v + rule.c1);
        const Point b = view.corner(l + rule.r2, v + rule.c2);
        const std::pair<int, int> p(a.x, a.y), q(b.x, b.y);
        if (seen.insert({std::min(p, q), std::max(p, q)}).second) sides.push_back({a, b});
      }
    }
  }
  const Point apex{159, 99};
  const int inner = view.maxLevel() + 1;
  sides.push_back({apex, view.corner(inner, view.goalVertex())});
  sides.push_back({apex, view.corner(inner, view.goalVertex() + 1)});
  return sides;
}

// The sides that are open passages between two cells.
std::vector<Side> screenPassages(const ReplayView& view) {
  std::vector<Side> sides;
  for (int l = 0; l <= view.maxLevel(); ++l) {
    for (int v = 0; v <= view.maxVertex(); ++v) {
      if (l > 0 && (view.mask(l, v) & 1))
        sides.push_back({view.corner(l, v), view.corner(l, v + 1)});
      if (view.mask(l, v) & 2) sides.push_back({view.corner(l, v + 1), view.corner(l + 1, v + 1)});
    }
  }
  return sides;
}

std::vector<Point> cellQuad(const ReplayView& view, int l, int v) {
  return {view.corner(l, v), view.corner(l, v + 1), view.corner(l + 1, v + 1),
          view.corner(l + 1, v)};
}

enum class Paint { Painted, Unpainted, Mixed, TooThin };

// Whether the replay's picture shows a cell filled in the solver's colour,
// judged by the pixels more than a pixel inside its sides.
Paint paintOf(const RgbImage& picture, const std::vector<Point>& quad) {
  const Rgb magenta{0xAA, 0x00, 0xAA};
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
  }
  const double sign = area > 0 ? 1 : -1;
  double left = picture.width, right = 0, top = picture.height, bottom = 0;
  for (Point p : quad) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  int painted = 0, other = 0;
  for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
    for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x) {
      bool inside = true;
      for (int i = 0; i < 4 && inside; ++i) {
        const Point a = quad[i], b = quad[(i + 1) % 4];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        inside = sign * cross / distance(a, b) >= 1.0;
      }
      if (inside) (picture.at(x, y) == magenta ? painted : other)++;
    }
  }
  if (painted + other == 0) return Paint::TooThin;
  if (other == 0) return Paint::Painted;
  return painted == 0 ? Paint::Unpainted : Paint::Mixed;
}

// ---- What orbiline-print draws ---------------------------------------------

// The polylines of one <path> element, in page points.
using Polylines = std::vector<std::vector<Point>>;

Polylines parsePathData(const std::string& d) {
  Polylines lines;
  std::istringstream in(d);
  std::string token;
  while (in >> token) {
    if (token == "M") lines.emplace_back();
    if (token == "M" || token == "L") {
      Point p;
      in >> p.x >> p.y;
      lines.back().push_back(p);
    } else if (token != "Z") {
      ADD_FAILURE() << "unexpected path command '" << token << "'";
      return {};
    }
  }
  // Cairo starts a one-point subpath after every close.
  std::erase_if(lines, [](const std::vector<Point>& line) { return line.size() < 2; });
  return lines;
}

// The drawn paths of an SVG page (glyph outlines in <defs> left out): the
// stroked walls of each maze, and the filled routes.
struct SvgPage {
  std::vector<Polylines> walls;
  std::vector<Polylines> routes;
};

// The value of attribute `name` in the element that starts at `from`.
std::string attribute(const std::string& text, std::size_t from, const std::string& name) {
  const std::size_t end = text.find('>', from);
  const std::size_t at = text.find(" " + name + "=\"", from);
  if (at == std::string::npos || at > end) return "";
  const std::size_t start = at + name.size() + 3;
  return text.substr(start, text.find('"', start) - start);
}

SvgPage parseSvg(const std::string& text) {
  SvgPage page;
  const std::size_t defs = text.find("</defs>");
  for (std::size_t at = text.find("<path ", defs == std::string::npos ? 0 : defs);
       at != std::string::npos; at = text.find("<path ", at + 1)) {
    const std::string style = attribute(text, at, "style");
    const Polylines lines = parsePathData(attribute(text, at, "d"));
    if (style.find("stroke:rgb(0%,0%,0%)") != std::string::npos) {
      page.walls.push_back(lines);
    } else if (style.find("stroke:none") != std::string::npos) {
      page.routes.push_back(lines);
    } else {
      ADD_FAILURE() << "unexpected path style " << style;
    }
  }
  return page;
}

// Screen pixel to page point: left + scale x, top + scale 1.2 y.
struct Transform {
  double left = 0;
  double top = 0;
  double scale = 0;
  Point at(Point p) const { return {left + scale * p.x, top + scale * 1.2 * p.y}; }
};

// The one transform of that form that takes the screen walls' extent onto
// the drawn walls' extent; every point is checked against it afterwards.
Transform fitTransform(const std::vector<Side>& expected, const Polylines& drawn) {
  Point lo{1e9, 1e9}, hi{-1e9, -1e9}, dlo{1e9, 1e9}, dhi{-1e9, -1e9};
  for (const Side& s : expected) {
    for (Point p : {s.a, s.b}) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  }
  for (const auto& line : drawn) {
    for (Point p : line) {
      dlo = {std::min(dlo.x, p.x), std::min(dlo.y, p.y)};
      dhi = {std::max(dhi.x, p.x), std::max(dhi.y, p.y)};
    }
  }
  Transform t;
  t.scale = (dhi.x - dlo.x) / (hi.x - lo.x);
  t.left = dlo.x - t.scale * lo.x;
  t.top = dlo.y - t.scale * 1.2 * lo.y;
  EXPECT_NEAR(dhi.y - dlo.y, t.scale * 1.2 * (hi.y - lo.y), 0.01) << "y is not stretched by 1.2";
  return t;
}

constexpr double kTolerance = 0.01;  // points; the SVG keeps six decimals

// Each drawn segment matches exactly one expected side, and every side is
// drawn: the same set, counted with multiplicity.
::testing::AssertionResult sameSegments(const std::vector<Side>& expected, const Polylines& drawn,
                                        const Transform& t) {
  std::vector<Side> segments;
  for (const auto& line : drawn) {
    for (std::size_t k = 1; k < line.size(); ++k) segments.push_back({line[k - 1], line[k]});
  }
  std::vector<bool> used(segments.size(), false);
  std::ostringstream faults;
  for (const Side& side : expected) {
    const Point a = t.at(side.a), b = t.at(side.b);
    const auto match = [&](const Side& s) {
      return (distance(s.a, a) < kTolerance && distance(s.b, b) < kTolerance) ||
             (distance(s.a, b) < kTolerance && distance(s.b, a) < kTolerance);
    };
    std::size_t k = 0;
    while (k < segments.size() && (used[k] || !match(segments[k]))) ++k;
    if (k == segments.size()) {
      faults << " side (" << side.a.x << "," << side.a.y << ")-(" << side.b.x << "," << side.b.y
             << ") not drawn;";
    } else {
      used[k] = true;
    }
  }
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (!used[k]) {
      faults << " segment (" << segments[k].a.x << "," << segments[k].a.y << ")-("
             << segments[k].b.x << "," << segments[k].b.y << ") is no closed side;";
    }
  }
  if (!faults.str().empty()) return ::testing::AssertionFailure() << faults.str();
  return ::testing::AssertionSuccess();
}

// The transform of the drawn walls, checked to draw exactly the screen's
// closed sides.
Transform drawnAsOnScreen(const ReplayView& view, const Polylines& drawn) {
  const std::vector<Side> walls = screenWalls(view);
  const Transform t = fitTransform(walls, drawn);
  EXPECT_TRUE(sameSegments(walls, drawn, t));
  return t;
}

struct Shape {
  int vertices, levels, second;
};
constexpr Shape kShapes[] = {{3, 2, 7}, {12, 5, 7}, {61, 18, 41}};

Args shapeArgs(const Shape& shape, Args more) {
  Args args{"--vertices", std::to_string(shape.vertices), "--levels", std::to_string(shape.levels),
            "--second",   std::to_string(shape.second)};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct CellRef {
  int level;
  int vertex;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// The cell whose four corners a filled quad has, if any.
std::optional<CellRef> cellOfQuad(const ReplayView& view, const std::vector<Point>& quad,
                                  const Transform& t) {
  if (quad.size() != 4) return std::nullopt;
  for (int l = 0; l <= view.maxLevel(); ++l) {
    for (int v = 0; v <= view.maxVertex(); ++v) {
      const std::vector<Point> corners = cellQuad(view, l, v);
      const bool all = std::all_of(corners.begin(), corners.end(), [&](Point c) {
        return std::any_of(quad.begin(), quad.end(),
                           [&](Point q) { return distance(q, t.at(c)) < kTolerance; });
      });
      if (all) return CellRef{l, v};
    }
  }
  return std::nullopt;
}

// The open side between two cells, if they are neighbours.
bool joined(const ReplayView& view, CellRef a, CellRef b) {
  const int n = view.maxVertex() + 1;
  const struct { int bit, dl, dv; } kSteps[] = {{1, -1, 0}, {2, 0, 1}, {4, 1, 0}, {8, 0, -1}};
  for (const auto& step : kSteps) {
    if (b.level == a.level + step.dl && b.vertex == (a.vertex + step.dv + n) % n) {
      return (view.mask(a.level, a.vertex) & step.bit) != 0;
    }
  }
  return false;
}

// ---- Running things ----------------------------------------------------------

struct Command {
  int status;
  std::string output;
};

Command runCommand(const std::string& command) {
  Command result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Cairo numbers the surfaces a process makes and names the SVG's drawing by
// that number; two pages made by one process differ there only.
std::string withoutSurfaceNumber(std::string svg) {
  const std::string name = "<g id=\"surface";
  const std::size_t at = svg.find(name);
  if (at == std::string::npos) return svg;
  const std::size_t digits = at + name.size();
  svg.erase(digits, svg.find('"', digits) - digits);
  return svg;
}

class PrintRun : public ScratchFolderTest {
 protected:
  int print(const Args& args) {
    std::ostringstream out, err;
    status_ = printMain(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return status_;
  }

  // The replay of choice 2 with the same answers and second.
  ReplayView replay(int vertices, int levels, int second) {
    const std::string name = "replay-" + std::to_string(vertices) + "x" + std::to_string(levels) +
                             "-" + std::to_string(second);
    std::ostringstream out, err;
    const int status = replayMain(
        {"--second", std::to_string(second), "--keys",
         "2{Enter}" + std::to_string(vertices) + "{Enter}" + std::to_string(levels) + "{Enter}",
         "--idle", "0", "--state", path(name + ".json"), "--png", path(name + ".png")},
        out, err);
    EXPECT_EQ(status, 0) << err.str();
    ReplayView view{Json::parse(readFile(path(name + ".json"))), {}};
    const std::optional<RgbImage> picture = readPng(path(name + ".png"));
    EXPECT_TRUE(picture.has_value());
    if (picture) view.picture = *picture;
    return view;
  }

  SvgPage printSvg(const Args& args) {
    const std::string file = path("page.svg");
    Args all = args;
    all.insert(all.end(), {"-o", file});
    EXPECT_EQ(print(all), 0) << err_;
    return parseSvg(readFile(file));
  }

  int status_ = -1;
  std::string out_, err_;
};

// ---- Tests -------------------------------------------------------------------

TEST_F(PrintRun, EveryClosedSideIsOneSegmentAtItsCorners) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertices) + " x " + std::to_string(shape.levels));
    const ReplayView view = replay(shape.vertices, shape.levels, shape.second);
    const SvgPage page = printSvg(shapeArgs(shape, {"--paper", "a4"}));
    ASSERT_EQ(page.walls.size(), 1u);
    EXPECT_TRUE(page.routes.empty());
    const Transform t = drawnAsOnScreen(view, page.walls[0]);
    // The whole screen spans the page between the side margins, centred.
    EXPECT_NEAR(t.left, kMarginPt, kTolerance);
    EXPECT_NEAR(t.scale * 320, kA4.widthPt - 2 * kMarginPt, kTolerance);
    EXPECT_GT(t.top, kMarginPt);
    EXPECT_LT(t.top + t.scale * 240, kA4.heightPt - kMarginPt);
  }
}

TEST_F(PrintRun, TheSolutionFillsExactlyTheSolversRoute) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertices) + " x " + std::to_string(shape.levels));
    const ReplayView view = replay(shape.vertices, shape.levels, shape.second);
    const SvgPage page = printSvg(shapeArgs(shape, {"--solution"}));
    ASSERT_EQ(page.walls.size(), 1u);
    ASSERT_EQ(page.routes.size(), 1u);
    const Transform t = drawnAsOnScreen(view, page.walls[0]);

    std::vector<CellRef> route;
    for (const auto& quad : page.routes[0]) {
      const std::optional<CellRef> cell = cellOfQuad(view, quad, t);
      ASSERT_TRUE(cell) << "a filled shape that is not a cell";
      route.push_back(*cell);
    }
    // A walk along open passages from the start to the goal, no cell twice.
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front(), (CellRef{0, 0}));
    EXPECT_EQ(route.back(), (CellRef{view.maxLevel(), view.goalVertex()}));
    for (std::size_t k = 1; k < route.size(); ++k) {
      EXPECT_TRUE(joined(view, route[k - 1], route[k])) << "step " << k;
      EXPECT_EQ(std::count(route.begin(), route.end(), route[k]), 1);
    }
    // The same cells the program's solver marks on the screen.
    int judged = 0;
    for (int l = 0; l <= view.maxLevel(); ++l) {
      for (int v = 0; v <= view.maxVertex(); ++v) {
        const Paint paint = paintOf(view.picture, cellQuad(view, l, v));
        const bool onRoute = std::count(route.begin(), route.end(), CellRef{l, v}) == 1;
        EXPECT_NE(paint, Paint::Mixed) << l << "," << v;
        if (paint == Paint::TooThin) continue;
        ++judged;
        EXPECT_EQ(paint == Paint::Painted, onRoute) << "cell " << l << "," << v;
      }
    }
    EXPECT_GT(judged, (view.maxLevel() + 1) * (view.maxVertex() + 1) * 3 / 4);
  }
}

TEST_F(PrintRun, ASheetHoldsOneMazePerSecondSideBySide) {
  // From second 58 the seconds run on to 59, 0 and 1, as the clock does.
  const SvgPage page = printSvg(
      {"--vertices", "5", "--levels", "3", "--second", "58", "--sheet", "4", "--paper", "letter"});
  ASSERT_EQ(page.walls.size(), 4u);
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> boxes;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("maze " + std::to_string(k));
    const Transform t = drawnAsOnScreen(replay(5, 3, (58 + k) % 60), page.walls[k]);
    boxes.push_back({t.left, t.top, t.left + 320 * t.scale, t.top + 240 * t.scale});
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    EXPECT_GE(b.left, kMarginPt - kTolerance);
    EXPECT_LE(b.right, kLetter.widthPt - kMarginPt + kTolerance);
    EXPECT_GE(b.top, kMarginPt);
    EXPECT_LE(b.bottom, kLetter.heightPt - kMarginPt);
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& o = boxes[j];
      EXPECT_TRUE(b.right <= o.left || o.right <= b.left || b.bottom <= o.top || o.bottom <= b.top)
          << "mazes " << i << " and " << j << " overlap";
    }
  }
}

// Whether a page rendered at `dpi` shows every closed side and keeps every
// passage open, looked at half way along each.
void expectWallsInPlace(const RgbImage& image, const ReplayView& view, const Transform& t,
                        double dpi) {
  const auto pixel = [&](Point screen) {
    const Point p = t.at(screen);
    return std::pair<int, int>(std::lround(p.x * dpi / 72), std::lround(p.y * dpi / 72));
  };
  const auto darkest = [&](std::pair<int, int> at) {
    int low = 255;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const Rgb c = image.at(at.first + dx, at.second + dy);
        low = std::min({low, int{c.r}, int{c.g}, int{c.b}});
      }
    }
    return low;
  };
  const auto middle = [](const Side& s) { return Point{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2}; };
  for (const Side& wall : screenWalls(view)) EXPECT_LT(darkest(pixel(middle(wall))), 80);
  for (const Side& open : screenPassages(view)) EXPECT_GT(darkest(pixel(middle(open))), 200);
}

TEST_F(PrintRun, ThePdfHasItsPagesAndItsWallsWhereTheyBelong) {
  const ReplayView view = replay(12, 5, 7);
  const SvgPage page = printSvg({"--vertices", "12", "--levels", "5", "--second", "7"});
  ASSERT_EQ(page.walls.size(), 1u);
  const Transform t = drawnAsOnScreen(view, page.walls[0]);

  const std::string pdf = path("maze.pdf");
  ASSERT_EQ(print({"--vertices", "12", "--levels", "5", "--second", "7", "--solution", "--paper",
                   "a4", "-o", pdf}),
            0)
      << err_;
  const Command info = runCommand("pdfinfo " + quoted(pdf));
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Pages:           2\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos)
      << info.output;

  const Command text = runCommand("pdftotext -layout " + quoted(pdf) + " -");
  EXPECT_NE(text.output.find("Orbiline maze 12 × 5, second 7"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("made with: orbiline-print --vertices 12 --levels 5 --second 7"),
            std::string::npos)
      << text.output;

  const Command render =
      runCommand("pdftoppm -r 100 -png " + quoted(pdf) + " " + quoted(path("render")));
  ASSERT_EQ(render.status, 0) << render.output;
  const std::optional<RgbImage> maze = readPng(path("render-1.png"));
  const std::optional<RgbImage> solution = readPng(path("render-2.png"));
  ASSERT_TRUE(maze && solution);
  expectWallsInPlace(*maze, view, t, 100);

  // The second page: the route's cells tinted, every other cell white, seen
  // at the middle of each cell.  The first page has no tint anywhere.
  const auto colourAt = [&](const RgbImage& image, int l, int v) {
    Point sum;
    for (Point c : cellQuad(view, l, v)) sum = {sum.x + c.x / 4, sum.y + c.y / 4};
    const Point p = t.at(sum);
    return image.at(std::lround(p.x * 100 / 72), std::lround(p.y * 100 / 72));
  };
  const SvgPage withRoute =
      printSvg({"--vertices", "12", "--levels", "5", "--second", "7", "--solution"});
  ASSERT_EQ(withRoute.routes.size(), 1u);
  std::vector<CellRef> route;
  for (const auto& quad : withRoute.routes[0]) {
    route.push_back(cellOfQuad(view, quad, t).value_or(CellRef{-1, -1}));
  }
  for (int l = 0; l <= view.maxLevel(); ++l) {
    for (int v = 0; v <= view.maxVertex(); ++v) {
      const bool onRoute = std::count(route.begin(), route.end(), CellRef{l, v}) == 1;
      const Rgb tinted = colourAt(*solution, l, v);
      EXPECT_EQ(tinted.g < 200 && tinted.r > 150 && tinted.b > 150, onRoute) << l << "," << v;
      EXPECT_EQ(colourAt(*maze, l, v), (Rgb{255, 255, 255})) << l << "," << v;
    }
  }

  // The tool's own PNG puts the walls in the same places.
  ASSERT_EQ(print({"--vertices", "12", "--levels", "5", "--second", "7", "--paper", "a4", "--dpi",
                   "100", "-o", path("maze.png")}),
            0)
      << err_;
  const std::optional<RgbImage> png = readPng(path("maze.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 827);
  EXPECT_EQ(png->height, 1169);
  expectWallsInPlace(*png, view, t, 100);
}

// LC_ALL as a test sets it, and back as it was when the test ends, however
// it ends: a stopped test must not leave its locale to the tests after it.
class SavedLocaleVariable {
 public:
  SavedLocaleVariable() {
    const char* value = std::getenv("LC_ALL");
    if (value) saved_ = value;
  }
  ~SavedLocaleVariable() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  SavedLocaleVariable(const SavedLocaleVariable&) = delete;
  SavedLocaleVariable& operator=(const SavedLocaleVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST_F(PrintRun, OnePageWithoutTheSolutionOnThePaperAsked) {
  const struct {
    Args paper;
    const char* locale;
    const char* size;
  } table[] = {
      {{"--paper", "letter"}, "C", "612 x 792 pts (letter)"},
      {{"--paper", "A4"}, "en_US.UTF-8", "595.276 x 841.89 pts (A4)"},
      {{}, "en_US.UTF-8", "612 x 792 pts (letter)"},
      {{}, "de_DE.UTF-8", "595.276 x 841.89 pts (A4)"},
  };
  const SavedLocaleVariable saved;
  for (const auto& row : table) {
    setenv("LC_ALL", row.locale, 1);
    Args args{"--vertices", "4", "--levels", "3", "--second", "0", "-o", path("page.pdf")};
    args.insert(args.end(), row.paper.begin(), row.paper.end());
    ASSERT_EQ(print(args), 0) << err_;
    const Command info = runCommand("pdfinfo " + quoted(path("page.pdf")));
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find(std::string("Page size:       ") + row.size), std::string::npos)
        << row.locale << "\n"
        << info.output;
  }
}

TEST_F(PrintRun, WithoutASecondOneIsPickedAndNamed) {
  ASSERT_EQ(print({"--vertices", "7", "--levels", "4", "-o", path("random.svg")}), 0) << err_;
  const std::regex line(
      "second ([0-9]+): orbiline-print --vertices 7 --levels 4 --second ([0-9]+)\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out_, match, line)) << out_;
  EXPECT_EQ(match[1], match[2]);
  ASSERT_EQ(
      print({"--vertices", "7", "--levels", "4", "--second", match[1], "-o", path("again.svg")}),
      0);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(withoutSurfaceNumber(readFile(path("random.svg"))),
            withoutSurfaceNumber(readFile(path("again.svg"))));
}

TEST_F(PrintRun, BadArgumentsAreOneLineAndStatusTwoAndWriteNothing) {
  const std::string out = path("out.pdf");
  const struct {
    Args args;
    std::string message;
  } table[] = {
      {{"--vertices", "2", "--levels", "5"},
       "--vertices wants a whole number from 3 to 61, not '2'"},
      {{"--vertices=62", "--levels", "5"},
       "--vertices wants a whole number from 3 to 61, not '62'"},
      {{"--vertices", "5.0", "--levels", "5"},
       "--vertices wants a whole number from 3 to 61, not '5.0'"},
      {{"--vertices", "5", "--levels", "1"}, "--levels wants a whole number from 2 to 18, not '1'"},
      {{"--vertices", "5", "--levels", "19"},
       "--levels wants a whole number from 2 to 18, not '19'"},
      {{"--vertices", "5", "--levels", "5", "--second", "60"},
       "--second wants a whole number from 0 to 59, not '60'"},
      {{"--vertices", "5", "--levels", "5", "--second", "-1"},
       "--second wants a whole number from 0 to 59, not '-1'"},
      {{"--vertices", "5", "--levels", "5", "-o", path("maze.txt")},
       "'" + path("maze.txt") + "' does not end in .pdf, .svg or .png"},
      {{"--vertices", "5", "--levels", "5", "-o", path("pdf")},
       "'" + path("pdf") + "' does not end in .pdf, .svg or .png"},
      {{"--vertices", "5", "--levels", "5", "--sheet", "0"},
       "--sheet wants a whole number from 1 to 60, not '0'"},
      {{"--vertices", "5", "--levels", "5", "--sheet", "61"},
       "--sheet wants a whole number from 1 to 60, not '61'"},
      {{"--vertices", "5", "--levels", "5", "--dpi", "300", "-o", out},
       "--dpi is for PNG output only"},
      {{"--vertices", "5", "--levels", "5", "--dpi", "601", "-o", path("x.png")},
       "--dpi wants a whole number from 30 to 600, not '601'"},
      {{"--vertices", "5", "--levels", "5", "--line-width", "0"},
       "--line-width wants millimetres from 0.05 to 5, not '0'"},
      {{"--vertices", "5", "--levels", "5", "--line-width", "nan"},
       "--line-width wants millimetres from 0.05 to 5, not 'nan'"},
      {{"--vertices", "5", "--levels", "5", "--paper", "a5"},
       "--paper wants a4 or letter, not 'a5'"},
      // What an error quotes is cut short and kept on one line.
      {{"--vertices", "5", "--levels", "5", "--paper", std::string(100000, 'x') + "\n"},
       "--paper wants a4 or letter, not '" + std::string(40, 'x') + "...'"},
      {{"--levels", "5"}, "--vertices is needed (3 to 61)"},
      {{"--vertices", "5"}, "--levels is needed (2 to 18)"},
      {{"--vertices"}, "--vertices needs a value"},
      {{"--vertices", "5", "--levels", "5", "-o"}, "-o needs a value"},
      {{"--vertices", "5", "--levels", "5", "--output"}, "--output needs a value"},
      {{"--vertices", "5", "--vertices", "6", "--levels", "5"}, "--vertices is given twice"},
      // Help does not hide a problem elsewhere on the line.
      {{"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--vertices", "5", "--levels", "5", "--solution=yes"}, "--solution takes no value"},
      {{"--vertices", "5", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--vertices", "5", "--bogus=1"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--vertices", "5", "--levels", "5", "maze.pdf"},
       "unexpected argument 'maze.pdf' (see --help)"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(print(row.args), 2) << row.message;
    EXPECT_EQ(err_, "orbiline-print: " + row.message + "\n");
    EXPECT_EQ(out_, "");
  }
  EXPECT_EQ(entries(), std::vector<std::string>{});

  // Help asks for nothing else on the line.
  EXPECT_EQ(print({"--help", "--sheet", "2"}), 0);
  EXPECT_EQ(out_.rfind("Usage: orbiline-print --vertices V --levels L", 0), 0u) << out_;
}

TEST_F(PrintRun, AFileThatCannotBeWrittenIsOneLineAndLeavesNothing) {
  std::ofstream(path("a-file")) << "x";
  std::ofstream(path("kept.pdf")) << "old";
  fs::create_directory(path("folder.pdf"));
  fs::create_symlink("/dev/full", path("full.svg"));
  const std::string binary = ORBILINE_PRINT_BINARY;
  const struct {
    std::string command;  // run by the shell
    std::string message;
  } table[] = {
      {binary + " --vertices 5 --levels 3 -o " + path("no/such/maze.pdf"),
       "cannot write '" + path("no/such/maze.pdf") + "': No such file or directory"},
      {binary + " --vertices 5 --levels 3 -o " + path("a-file/maze.pdf"),
       "cannot write '" + path("a-file/maze.pdf") + "': Not a directory"},
      {binary + " --vertices 5 --levels 3 -o " + path("folder.pdf"),
       "cannot write '" + path("folder.pdf") + "': Is a directory"},
      {binary + " --vertices 5 --levels 3 --second 1 -o " + path("full.svg"),
       "cannot write '" + path("full.svg") + "': No space left on device"},
      {"prlimit --fsize=2000 " + binary + " --vertices 61 --levels 18 --second 1 -o " +
           path("kept.pdf"),
       "cannot write '" + path("kept.pdf") + "': File too large"},
  };
  const std::vector<std::string> before = entries();
  for (const auto& row : table) {
    const Command run = runCommand(row.command);
    EXPECT_EQ(run.status, 2) << row.command;
    EXPECT_EQ(run.output, "orbiline-print: " + row.message + "\n") << row.command;
  }
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(readFile(path("kept.pdf")), "old");
}

// Root may write in any folder, so as root the tool runs as nobody, from a
// copy in a folder that nobody can reach.
TEST_F(PrintRun, AFolderItMayNotWriteInIsOneLineAndLeavesNothing) {
  char name[] = "/tmp/orbiline-print-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path place(name);
  using fs::perms;
  const perms open = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                     perms::others_exec;
  fs::permissions(place, open);
  fs::copy_file(ORBILINE_PRINT_BINARY, place / "orbiline-print");
  fs::create_directory(place / "locked");
  fs::permissions(place / "locked", open & ~perms::owner_write);
  const std::string target = (place / "locked" / "maze.pdf").string();
  const Command run =
      runCommand((getuid() == 0 ? "runuser -u nobody -- " : "") +
                 (place / "orbiline-print").string() + " --vertices 5 --levels 3 -o " + target);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "orbiline-print: cannot write '" + target + "': Permission denied\n");
  EXPECT_TRUE(fs::is_empty(place / "locked"));
  fs::permissions(place / "locked", open);
  fs::remove_all(place);
}

TEST(PrintNames, FormatFollowsTheExtension) {
  const struct {
    const char* name;
    std::optional<PrintFormat> format;
  } table[] = {
      {"maze.pdf", PrintFormat::Pdf},
      {"dir/maze.svg", PrintFormat::Svg},
      {"MAZE.PNG", PrintFormat::Png},
      {"maze.Pdf", PrintFormat::Pdf},
      {"maze.txt", std::nullopt},
      {"maze", std::nullopt},
      {"maze.pdf.gz", std::nullopt},
      {"dir/.svg", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : table) EXPECT_EQ(formatOfName(row.name), row.format) << row.name;
}

TEST(PrintNames, LetterWhereTheLocaleUsesIt) {
  const struct {
    const char* locale;
    std::string_view paper;
  } table[] = {
      {"en_US.UTF-8", "letter"},
      {"en_US", "letter"},
      {"fr_CA.UTF-8", "letter"},
      {"es_MX@euro", "letter"},
      {"en_PH.ISO-8859-1", "letter"},
      {"en_GB.UTF-8", "a4"},
      {"de_DE.UTF-8", "a4"},
      {"es_ES", "a4"},
      {"C", "a4"},
      {"POSIX", "a4"},
      {"C.UTF-8", "a4"},
      {"", "a4"},
      {"en_USA", "a4"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(paperForLocaleName(row.locale).name, row.paper) << row.locale;
  }
  EXPECT_EQ(paperForSize(216, 279).name, "letter");
  EXPECT_EQ(paperForSize(210, 297).name, "a4");
}

}  // namespace
}  // namespace orbiline

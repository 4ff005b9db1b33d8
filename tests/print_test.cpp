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
constexpr double kMarginPt = 12 * kPointsPerMm;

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

// The drawn paths of an SVG page (glyph outlines in <defs> left out), told
// apart by their colours: the stroked walls of each maze, the filled routes,
// the filled goal wedges, the start arrows' shafts and heads, and the name
// line's rules.
struct SvgPage {
  double width = 0;  // points
  double height = 0;
  std::vector<Polylines> walls;
  std::vector<Polylines> routes;
  std::vector<Polylines> wedges;
  std::vector<Polylines> shafts;
  std::vector<Polylines> heads;
  std::vector<Polylines> rules;
  double wallWidth = 0;  // points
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
  const std::size_t svg = text.find("<svg ");
  if (svg == std::string::npos) {
    ADD_FAILURE() << "no <svg> element";
    return page;
  }
  page.width = std::atof(attribute(text, svg, "width").c_str());
  page.height = std::atof(attribute(text, svg, "height").c_str());
  const struct {
    const char* style;
    std::vector<Polylines> SvgPage::*paths;
  } kKinds[] = {
      {"stroke:rgb(0%,0%,0%)", &SvgPage::walls},
      {"fill:rgb(83.333333%,50%,83.333333%)", &SvgPage::routes},
      {"fill:rgb(83.333333%,50%,50%)", &SvgPage::wedges},
      {"stroke:rgb(66.666667%,0%,0%)", &SvgPage::shafts},
      {"fill:rgb(66.666667%,0%,0%)", &SvgPage::heads},
      {"stroke:rgb(35%,35%,35%)", &SvgPage::rules},
  };
  const std::size_t defs = text.find("</defs>");
  for (std::size_t at = text.find("<path ", defs == std::string::npos ? 0 : defs);
       at != std::string::npos; at = text.find("<path ", at + 1)) {
    const std::string style = attribute(text, at, "style");
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) {
      return style.find(k.style) != std::string::npos;
    });
    if (kind == std::end(kKinds)) {
      ADD_FAILURE() << "unexpected path style " << style;
      continue;
    }
    (page.*(kind->paths)).push_back(parsePathData(attribute(text, at, "d")));
    const std::size_t width = style.find("stroke-width:");
    if (kind->paths == &SvgPage::walls && width != std::string::npos) {
      page.wallWidth = std::atof(style.c_str() + width + 13);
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

std::vector<Side> segmentsOf(const Polylines& drawn) {
  std::vector<Side> segments;
  for (const auto& line : drawn) {
    for (std::size_t k = 1; k < line.size(); ++k) segments.push_back({line[k - 1], line[k]});
  }
  return segments;
}

bool sameEnds(const Side& s, Point a, Point b, double tolerance) {
  return (distance(s.a, a) < tolerance && distance(s.b, b) < tolerance) ||
         (distance(s.a, b) < tolerance && distance(s.b, a) < tolerance);
}

// Each drawn segment matches exactly one expected side, and every side is
// drawn: the same set, counted with multiplicity.
::testing::AssertionResult sameSegments(const std::vector<Side>& expected,
                                        const std::vector<Side>& segments, const Transform& t) {
  std::vector<bool> used(segments.size(), false);
  std::ostringstream faults;
  for (const Side& side : expected) {
    const Point a = t.at(side.a), b = t.at(side.b);
    std::size_t k = 0;
    while (k < segments.size() && (used[k] || !sameEnds(segments[k], a, b, kTolerance))) ++k;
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

// The start cell's outer side: the outer wall of cell (0, 0).
Side startSide(const ReplayView& view) { return {view.corner(0, 0), view.corner(0, 1)}; }

// How a maze's walls sit on the page, and the opening left in its outer
// wall, in page points.
struct DrawnMaze {
  Transform t;
  Side door;
};

// The drawn segment from `end` along the line to `other`, stopping short of
// it: one side of the opening.
std::optional<Side> stubFrom(const std::vector<Side>& segments, Point end, Point other) {
  for (const Side& segment : segments) {
    for (const Side s : {segment, Side{segment.b, segment.a}}) {
      const double along = distance(end, s.b) + distance(s.b, other);
      if (distance(s.a, end) < kTolerance && std::abs(along - distance(end, other)) < kTolerance &&
          distance(s.b, other) > 1) {
        return s;
      }
    }
  }
  return std::nullopt;
}

// The transform of the drawn walls, checked to draw exactly the screen's
// closed sides, except that the start cell's outer side is drawn as its two
// ends with an opening between them, in its middle.
DrawnMaze drawnAsOnScreen(const ReplayView& view, const Polylines& drawn) {
  std::vector<Side> walls = screenWalls(view);
  const Transform t = fitTransform(walls, drawn);
  const Side start = startSide(view);
  EXPECT_EQ(
      std::erase_if(walls, [&](const Side& s) { return sameEnds(s, start.a, start.b, 1e-9); }), 1u);
  const Point a = t.at(start.a), b = t.at(start.b);
  std::vector<Side> segments = segmentsOf(drawn);
  const std::optional<Side> left = stubFrom(segments, a, b);
  const std::optional<Side> right = stubFrom(segments, b, a);
  if (!left || !right) {
    ADD_FAILURE() << "the start cell's outer side has no opening";
    return {t, {a, b}};
  }
  EXPECT_NEAR(distance(left->a, left->b), distance(right->a, right->b), kTolerance)
      << "the opening is not in the middle of the side";
  std::erase_if(segments, [&](const Side& s) {
    return sameEnds(s, left->a, left->b, kTolerance) || sameEnds(s, right->a, right->b, kTolerance);
  });
  EXPECT_TRUE(sameSegments(walls, segments, t));
  return {t, {left->b, right->b}};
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

// A ring's corners on the page, round the ring: ring 0 outlines the maze,
// ring maxLevel + 1 the central polygon.
std::vector<Point> ringOnPage(const ReplayView& view, int ring, const Transform& t) {
  std::vector<Point> points;
  for (int v = 0; v <= view.maxVertex(); ++v) points.push_back(t.at(view.corner(ring, v)));
  return points;
}

// Whether p lies inside a polygon, by the crossings of a ray to its right.
bool inside(const std::vector<Point>& polygon, Point p) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      in = !in;
    }
  }
  return in;
}

// The narrowest place a pencil passes through on the way through a maze,
// between the walls' edges: an open side between two cells, the opening in
// the outer wall or the goal's side into the centre.
double narrowestPassageMm(const ReplayView& view, const DrawnMaze& drawn, double wallWidth) {
  double narrowest = distance(drawn.door.a, drawn.door.b);
  std::vector<Side> passages = screenPassages(view);
  const int inner = view.maxLevel() + 1;
  passages.push_back(
      {view.corner(inner, view.goalVertex()), view.corner(inner, view.goalVertex() + 1)});
  for (const Side& s : passages) {
    narrowest = std::min(narrowest, distance(drawn.t.at(s.a), drawn.t.at(s.b)));
  }
  return (narrowest - wallWidth) / kPointsPerMm;
}

// A word of a PDF page as pdftotext reads it, with its box in points from
// the page's top left corner.
struct Word {
  std::string text;
  double left, top, right, bottom;
  Point middle() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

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

// The words of one page of a PDF.
std::vector<Word> wordsOf(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  const Command text =
      runCommand("pdftotext -bbox -f " + n + " -l " + n + " " + quoted(pdf) + " -");
  EXPECT_EQ(text.status, 0) << text.output;
  const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
      "yMax=\"([-0-9.]+)\">([^<]*)</word>");
  std::vector<Word> words;
  for (std::sregex_iterator it(text.output.begin(), text.output.end(), word), end; it != end;
       ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

std::vector<Word> wordsNamed(const std::vector<Word>& words, const std::string& text) {
  std::vector<Word> found;
  std::copy_if(words.begin(), words.end(), std::back_inserter(found),
               [&](const Word& w) { return w.text == text; });
  return found;
}

// The text of one page (0: all of them), its lines as laid out.
std::string textOf(const std::string& pdf, int page = 0) {
  const std::string n = std::to_string(page);
  const Command text =
      runCommand("pdftotext -layout " + (page > 0 ? "-f " + n + " -l " + n + " " : std::string()) +
                 quoted(pdf) + " -");
  EXPECT_EQ(text.status, 0) << text.output;
  return text.output;
}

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

  // A PDF of the pages, in the scratch folder.
  std::string printPdf(const Args& args, const std::string& name = "page.pdf") {
    Args all = args;
    all.insert(all.end(), {"-o", path(name)});
    EXPECT_EQ(print(all), 0) << err_;
    return path(name);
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
    EXPECT_EQ(page.wedges.size(), 1u);
    const Transform t = drawnAsOnScreen(view, page.walls[0]).t;
    // The maze lies within the margins, across the middle of the page.
    const std::vector<Point> outline = ringOnPage(view, 0, t);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (Point p : outline) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    EXPECT_GT(left, kMarginPt);
    EXPECT_LT(right, page.width - kMarginPt);
    EXPECT_NEAR(left + right, page.width, kTolerance);
    EXPECT_GT(top, kMarginPt);
    EXPECT_LT(bottom, page.height - kMarginPt);
  }
}

TEST_F(PrintRun, TheSolutionFillsExactlyTheSolversRoute) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertices) + " x " + std::to_string(shape.levels));
    const ReplayView view = replay(shape.vertices, shape.levels, shape.second);
    const SvgPage page = printSvg(shapeArgs(shape, {"--solution"}));
    ASSERT_EQ(page.walls.size(), 1u);
    ASSERT_EQ(page.routes.size(), 1u);
    const Transform t = drawnAsOnScreen(view, page.walls[0]).t;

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

// The way in is where the program's solver starts: the route on the screen
// begins in the cell whose outer wall has the opening, and an arrow from
// outside the maze ends in the opening's middle.
TEST_F(PrintRun, TheOpeningIsInTheOuterWallOfTheSolversFirstCell) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertices) + " x " + std::to_string(shape.levels));
    const ReplayView view = replay(shape.vertices, shape.levels, shape.second);
    EXPECT_EQ(paintOf(view.picture, cellQuad(view, 0, 0)), Paint::Painted);
    const SvgPage page = printSvg(shapeArgs(shape, {"--solution"}));
    ASSERT_EQ(page.walls.size(), 1u);
    const DrawnMaze drawn = drawnAsOnScreen(view, page.walls[0]);
    ASSERT_FALSE(page.routes.empty());
    EXPECT_EQ(cellOfQuad(view, page.routes[0].front(), drawn.t), (CellRef{0, 0}));

    const Point middle{(drawn.door.a.x + drawn.door.b.x) / 2,
                       (drawn.door.a.y + drawn.door.b.y) / 2};
    EXPECT_GE(narrowestPassageMm(view, drawn, page.wallWidth), 1.0);
    ASSERT_EQ(page.heads.size(), 1u);
    ASSERT_EQ(page.shafts.size(), 1u);
    const std::vector<Point>& head = page.heads[0].at(0);
    EXPECT_TRUE(std::any_of(head.begin(), head.end(), [&](Point p) {
      return distance(p, middle) < kTolerance;
    })) << "the arrow does not point at the opening";
    const std::vector<Point> outline = ringOnPage(view, 0, drawn.t);
    for (const auto& line : page.shafts[0]) {
      EXPECT_FALSE(inside(outline, line.front())) << "the arrow starts inside the maze";
    }
  }
}

// Each maze of a sheet, on the mazes' pages and on the answers' pages, has
// "Start" outside it beside its opening and "Finish" in its centre, as a
// reader of the PDF finds them.
TEST_F(PrintRun, StartAndFinishAreWordsOnEveryMaze) {
  const Args args{"--vertices", "12",      "--levels", "5",         "--second",
                  "30",         "--sheet", "6",        "--solution"};
  const SvgPage page = printSvg(args);
  ASSERT_EQ(page.walls.size(), 6u);
  std::vector<ReplayView> views;
  std::vector<DrawnMaze> drawn;
  for (int k = 0; k < 6; ++k) {
    views.push_back(replay(12, 5, 30 + k));
    drawn.push_back(drawnAsOnScreen(views[k], page.walls[k]));
  }
  const std::string pdf = printPdf(args);
  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE("page " + std::to_string(number));
    const std::vector<Word> words = wordsOf(pdf, number);
    const std::vector<Word> starts = wordsNamed(words, "Start");
    const std::vector<Word> finishes = wordsNamed(words, "Finish");
    ASSERT_EQ(starts.size(), 6u);
    ASSERT_EQ(finishes.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      const std::vector<Point> centre = ringOnPage(views[k], views[k].maxLevel() + 1, drawn[k].t);
      const Word& finish = finishes[k];
      const double middle = (finish.top + finish.bottom) / 2;
      for (Point p : {Point{finish.left, middle}, finish.middle(), Point{finish.right, middle}}) {
        EXPECT_TRUE(inside(centre, p)) << "\"Finish\" " << k << " is not in its maze's centre";
      }
      // The nearest opening to each "Start" is its own maze's, outside the maze.
      const Word& start = starts[k];
      const auto gapTo = [&](const DrawnMaze& d) {
        return distance(start.middle(),
                        {(d.door.a.x + d.door.b.x) / 2, (d.door.a.y + d.door.b.y) / 2});
      };
      for (int other = 0; other < 6; ++other) {
        if (other != k) {
          EXPECT_LT(gapTo(drawn[k]), gapTo(drawn[other]));
        }
      }
      EXPECT_LT(gapTo(drawn[k]), 15 * kPointsPerMm);
      EXPECT_FALSE(inside(ringOnPage(views[k], 0, drawn[k].t), start.middle()));
    }
  }
}

// Auto takes the orientation in which the mazes come out larger, and the
// page is that orientation's; a single 4:3 maze goes on a landscape page
// and fills most of its height.
TEST_F(PrintRun, ThePageTakesTheOrientationThatDrawsTheMazesLargest) {
  const struct {
    Shape shape;
    int sheet;
    bool landscape;
  } table[] = {
      {{24, 8, 5}, 1, true},   {{24, 8, 5}, 2, false}, {{12, 5, 7}, 6, false},
      {{61, 18, 41}, 1, true}, {{3, 2, 7}, 1, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.shape.vertices) + " x " + std::to_string(row.shape.levels) +
                 ", sheet " + std::to_string(row.sheet));
    const ReplayView view = replay(row.shape.vertices, row.shape.levels, row.shape.second);
    const auto scaleOf = [&](const Args& more, SvgPage& page) {
      Args args = shapeArgs(row.shape, {"--paper", "a4", "--sheet", std::to_string(row.sheet)});
      args.insert(args.end(), more.begin(), more.end());
      page = printSvg(args);
      EXPECT_EQ(page.walls.size(), static_cast<std::size_t>(row.sheet));
      return page.walls.empty() ? 0 : drawnAsOnScreen(view, page.walls[0]).t.scale;
    };
    SvgPage portrait, landscape, chosen;
    const double portraitScale = scaleOf({"--orientation", "portrait"}, portrait);
    const double landscapeScale = scaleOf({"--orientation", "landscape"}, landscape);
    const double chosenScale = scaleOf({}, chosen);
    EXPECT_NEAR(portrait.width, kA4.widthPt, kTolerance);
    EXPECT_NEAR(landscape.width, kA4.heightPt, kTolerance);
    EXPECT_EQ(landscapeScale > portraitScale, row.landscape);
    EXPECT_NEAR(chosenScale, std::max(portraitScale, landscapeScale), 1e-9);
    EXPECT_NEAR(chosen.width, row.landscape ? kA4.heightPt : kA4.widthPt, kTolerance);
    if (row.sheet == 1 && row.shape.vertices > 3) {
      double top = 1e9, bottom = -1e9;
      for (Point p : ringOnPage(view, 0, drawnAsOnScreen(view, chosen.walls[0]).t)) {
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
      }
      EXPECT_GT(bottom - top, 0.7 * chosen.height) << (bottom - top) / kPointsPerMm << " mm";
    }
  }
}

// Measured on the page: every passage of a maze, as the pencil meets it,
// is 1 mm or more between the walls' edges and 2.5 times the wall or more.
TEST_F(PrintRun, PassagesStayWiderThanAPencilLine) {
  const auto expectPrintable = [&](int vertices, int levels, int sheet, Args more) {
    SCOPED_TRACE(std::to_string(sheet) + " of " + std::to_string(vertices) + " x " +
                 std::to_string(levels));
    Args args{"--vertices", std::to_string(vertices),
              "--levels",   std::to_string(levels),
              "--second",   "41",
              "--sheet",    std::to_string(sheet)};
    args.insert(args.end(), more.begin(), more.end());
    const SvgPage page = printSvg(args);
    ASSERT_EQ(page.walls.size(), static_cast<std::size_t>(sheet));
    for (int k = 0; k < sheet; ++k) {
      const ReplayView view = replay(vertices, levels, (41 + k) % 60);
      const double passage =
          narrowestPassageMm(view, drawnAsOnScreen(view, page.walls[k]), page.wallWidth);
      // The SVG keeps a millionth of a point: a passage drawn at the limit reads a hair under it.
      EXPECT_GE(passage, 1.0 - 1e-4);
      if (more.empty()) {
        EXPECT_GE(passage, 2.5 * page.wallWidth / kPointsPerMm - 1e-4);
      }
    }
  };
  expectPrintable(61, 18, 1, {});
  expectPrintable(24, 8, 6, {});
  expectPrintable(3, 2, 2, {});

  // Too many mazes of 61 x 18 on a sheet: refused, saying what fits, and
  // what it says fits does, and is the most that does.
  const std::string refused = path("refused.pdf");
  EXPECT_EQ(print({"--vertices", "61", "--levels", "18", "--sheet", "6", "-o", refused}), 2);
  const std::regex refusal(
      "orbiline-print: 6 mazes of 61 × 18 on an a4 page would be too small to solve: their "
      "narrowest passage would be 0\\.[0-9]+ mm wide, under 1 mm; what fits: --sheet ([0-9]+), "
      "or ([0-9]+) × 18\n");
  std::smatch fit;
  ASSERT_TRUE(std::regex_match(err_, fit, refusal)) << err_;
  const int sheet = std::stoi(fit[1]);
  const int vertices = std::stoi(fit[2]);
  expectPrintable(61, 18, sheet, {});
  expectPrintable(vertices, 18, 6, {});
  EXPECT_EQ(print({"--vertices", "61", "--levels", "18", "--sheet", std::to_string(sheet + 1), "-o",
                   refused}),
            2);
  EXPECT_EQ(print({"--vertices", std::to_string(vertices + 1), "--levels", "18", "--sheet", "6",
                   "-o", refused}),
            2);

  // A line that closes the passages: refused, with the widest that keeps
  // them open.
  EXPECT_EQ(print({"--vertices", "61", "--levels", "18", "--line-width", "5", "-o", refused}), 2);
  const std::regex tooWide(
      "orbiline-print: --line-width 5 leaves the narrowest passages of 61 × 18 on an a4 page "
      "0\\.00 mm wide, under 1 mm; at most (0\\.[0-9]+) mm keeps them open\n");
  ASSERT_TRUE(std::regex_match(err_, fit, tooWide)) << err_;
  expectPrintable(61, 18, 1, {"--line-width", fit[1]});
  // A whole sheet of even the smallest maze is too small to solve.
  EXPECT_EQ(print({"--vertices", "12", "--levels", "5", "--sheet", "60", "-o", refused}), 2);
  EXPECT_NE(err_.find("would be too small"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(refused));
}

// Whether a page rendered at `dpi` shows every closed side and, where no
// route is drawn, keeps every passage and the opening in the outer wall
// open, looked at half way along each side (a quarter of the way along the
// opening, clear of the arrow that ends in its middle).
void expectWallsInPlace(const RgbImage& image, const ReplayView& view, const DrawnMaze& drawn,
                        double dpi, bool passagesToo) {
  const auto onPage = [&](Point p) {
    return std::pair<int, int>(std::lround(p.x * dpi / 72), std::lround(p.y * dpi / 72));
  };
  const auto pixel = [&](Point screen) { return onPage(drawn.t.at(screen)); };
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
  const auto along = [](const Side& s, double k) {
    return Point{s.a.x + (s.b.x - s.a.x) * k, s.a.y + (s.b.y - s.a.y) * k};
  };
  const Side start = startSide(view);
  for (const Side& wall : screenWalls(view)) {
    if (sameEnds(wall, start.a, start.b, 1e-9)) continue;
    EXPECT_LT(darkest(pixel(along(wall, 0.5))), 80);
  }
  if (!passagesToo) return;
  for (const Side& open : screenPassages(view)) EXPECT_GT(darkest(pixel(along(open, 0.5))), 200);
  EXPECT_GT(darkest(onPage(along(drawn.door, 0.25))), 200) << "the opening is closed";
}

TEST_F(PrintRun, ThePdfHasItsPagesAndItsWallsWhereTheyBelong) {
  const ReplayView view = replay(12, 5, 7);
  const Args args{"--vertices", "12",         "--levels", "5", "--second",
                  "7",          "--solution", "--paper",  "a4"};
  const SvgPage withRoute = printSvg(args);
  ASSERT_EQ(withRoute.walls.size(), 1u);
  const DrawnMaze drawn = drawnAsOnScreen(view, withRoute.walls[0]);
  const Transform& t = drawn.t;

  const std::string pdf = printPdf(args, "maze.pdf");
  const Command info = runCommand("pdfinfo " + quoted(pdf));
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Pages:           2\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos)
      << info.output;
  EXPECT_NE(textOf(pdf, 1).find("Maze · 12 × 5"), std::string::npos);
  EXPECT_EQ(textOf(pdf, 1).find("Answers"), std::string::npos);
  EXPECT_NE(textOf(pdf, 2).find("Answers"), std::string::npos);
  EXPECT_NE(textOf(pdf).find("orbiline-print --vertices 12 --levels 5 --second 7 --solution "
                             "--paper a4"),
            std::string::npos)
      << textOf(pdf);

  const Command render =
      runCommand("pdftoppm -r 100 -png " + quoted(pdf) + " " + quoted(path("render")));
  ASSERT_EQ(render.status, 0) << render.output;
  const std::optional<RgbImage> maze = readPng(path("render-1.png"));
  const std::optional<RgbImage> solution = readPng(path("render-2.png"));
  ASSERT_TRUE(maze && solution);
  expectWallsInPlace(*maze, view, drawn, 100, true);
  expectWallsInPlace(*solution, view, drawn, 100, false);

  // The second page: the route's cells tinted, every other cell white, seen
  // at the middle of each cell.  The first page has no tint anywhere.
  const auto colourAt = [&](const RgbImage& image, int l, int v) {
    Point sum;
    for (Point c : cellQuad(view, l, v)) sum = {sum.x + c.x / 4, sum.y + c.y / 4};
    const Point p = t.at(sum);
    return image.at(std::lround(p.x * 100 / 72), std::lround(p.y * 100 / 72));
  };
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

  // The tool's own PNG puts the walls in the same places, and says how
  // large its pixels are.
  const std::string png = path("maze.png");
  ASSERT_EQ(print({"--vertices", "12", "--levels", "5", "--second", "7", "--solution", "--paper",
                   "a4", "--dpi", "100", "-o", png}),
            0)
      << err_;
  const std::optional<RgbImage> image = readPng(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1169);
  EXPECT_EQ(image->height, 827);
  expectWallsInPlace(*image, view, drawn, 100, false);
  // Read at the size it was made for: 100 pixels an inch as asked, 300 by
  // default.
  const std::string plain = path("plain.png");
  ASSERT_EQ(print({"--vertices", "5", "--levels", "3", "--second", "0", "-o", plain}), 0) << err_;
  for (const auto& [file, dpi] : {std::pair{png, 100.0}, std::pair{plain, 300.0}}) {
    const Command identify =
        runCommand("identify -units PixelsPerInch -format '%x %y %U' " + quoted(file));
    double x = 0, y = 0;
    char units[32] = "";
    ASSERT_EQ(std::sscanf(identify.output.c_str(), "%lf %lf %31s", &x, &y, units), 3)
        << identify.output;
    EXPECT_NEAR(x, dpi, 0.05);
    EXPECT_NEAR(y, dpi, 0.05);
    EXPECT_STREQ(units, "PixelsPerInch");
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
    const ReplayView view = replay(5, 3, (58 + k) % 60);
    const Transform t = drawnAsOnScreen(view, page.walls[k]).t;
    Box box{1e9, 1e9, -1e9, -1e9};
    for (Point p : ringOnPage(view, 0, t)) {
      box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
             std::max(box.bottom, p.y)};
    }
    boxes.push_back(box);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    EXPECT_GE(b.left, kMarginPt);
    EXPECT_LE(b.right, page.width - kMarginPt);
    EXPECT_GE(b.top, kMarginPt);
    EXPECT_LE(b.bottom, page.height - kMarginPt);
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& o = boxes[j];
      EXPECT_TRUE(b.right <= o.left || o.right <= b.left || b.bottom <= o.top || o.bottom <= b.top)
          << "mazes " << i << " and " << j << " overlap";
    }
  }
}

// The words just under a maze's outline, across its middle.
std::vector<Word> wordsUnder(const std::vector<Word>& words, const std::vector<Point>& outline) {
  double left = 1e9, right = -1e9, bottom = -1e9;
  for (Point p : outline) {
    left = std::min(left, p.x), right = std::max(right, p.x), bottom = std::max(bottom, p.y);
  }
  std::vector<Word> found;
  std::copy_if(words.begin(), words.end(), std::back_inserter(found), [&](const Word& w) {
    return w.top > bottom && w.top < bottom + 20 &&
           std::abs(w.middle().x - (left + right) / 2) < 10;
  });
  return found;
}

// Three pages of two mazes, then their three answer pages: the mazes of the
// seconds from 58 on, in order, each on the page where its answer's page
// has it too, and every footer says how to make the booklet again.
TEST_F(PrintRun, ABookletHasItsAnswersAfterAllItsPages) {
  const Args args{"--vertices", "5", "--levels", "3", "--second",  "58",
                  "--sheet",    "2", "--pages",  "3", "--solution"};
  const std::string pdf = printPdf(args);
  const Command info = runCommand("pdfinfo " + quoted(pdf));
  EXPECT_NE(info.output.find("Pages:           6\n"), std::string::npos) << info.output;

  // Every page has the layout of a one-page sheet with the same words.
  const SvgPage page = printSvg(
      {"--vertices", "5", "--levels", "3", "--second", "58", "--sheet", "2", "--solution"});
  ASSERT_EQ(page.walls.size(), 2u);
  std::vector<DrawnMaze> slots;
  for (int k = 0; k < 2; ++k) slots.push_back(drawnAsOnScreen(replay(5, 3, 58 + k), page.walls[k]));

  const Command render = runCommand("pdftoppm -r 72 -png " + quoted(pdf) + " " + quoted(path("p")));
  ASSERT_EQ(render.status, 0) << render.output;
  for (int number = 1; number <= 6; ++number) {
    SCOPED_TRACE("page " + std::to_string(number));
    const bool answers = number > 3;
    const std::string text = textOf(pdf, number);
    EXPECT_EQ(text.find("Answers") != std::string::npos, answers);
    EXPECT_NE(text.find("orbiline-print --vertices 5 --levels 3 --second 58 --sheet 2 --pages 3 "
                        "--solution"),
              std::string::npos)
        << text;
    const std::optional<RgbImage> image = readPng(path("p-" + std::to_string(number) + ".png"));
    ASSERT_TRUE(image);
    const std::vector<Word> words = wordsOf(pdf, number);
    for (int k = 0; k < 2; ++k) {
      const int index = ((number - 1) % 3) * 2 + k;  // 0 to 5 through the booklet
      const ReplayView view = replay(5, 3, (58 + index) % 60);
      // The opening and the arrow are the same in every maze of the shape.
      expectWallsInPlace(*image, view, {slots[k].t, slots[k].door}, 72, !answers);
      // Under it its caption: its number through the booklet.
      const std::vector<Word> captions = wordsUnder(words, ringOnPage(view, 0, slots[k].t));
      ASSERT_EQ(captions.size(), 1u);
      EXPECT_EQ(captions[0].text, std::to_string(index + 1));
    }
  }
}

TEST_F(PrintRun, WordsForPeople) {
  // The title says what it is, in the default; a sheet's mazes are numbered.
  std::string pdf = printPdf({"--vertices", "24", "--levels", "8", "--second", "5"});
  EXPECT_NE(textOf(pdf).find("Maze · 24 × 8"), std::string::npos) << textOf(pdf);
  pdf = printPdf(
      {"--vertices", "12", "--levels", "5", "--second", "5", "--sheet", "6", "--no-footer"});
  EXPECT_NE(textOf(pdf).find("Mazes · 12 × 5"), std::string::npos);
  // The numbers below the title (which has a 5 of its own).
  const auto numbers = [&](int n) {
    const std::vector<Word> found = wordsNamed(wordsOf(pdf, 1), std::to_string(n));
    return std::count_if(found.begin(), found.end(), [](const Word& w) { return w.top > 60; });
  };
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(numbers(n), 1) << n;
  pdf = printPdf({"--vertices", "12", "--levels", "5", "--second", "5", "--sheet", "6",
                  "--no-footer", "--caption-format", ""});
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(numbers(n), 0) << n;

  const struct {
    Args more;
    std::vector<std::string> found;
    std::vector<std::string> absent;
  } table[] = {
      // A line break in a title makes two lines; Hebrew stays in its order.
      {{"--title", "Maze for:\nשלום עולם"}, {"Maze for:\n", "שלום עולם"}, {"Maze · "}},
      {{"--sheet", "2", "--caption-format", "Puzzle {n}, second {second}"},
       {"Puzzle 1, second 5", "Puzzle 2, second 6"},
       {}},
      {{"--name-line"}, {"Name", "Date"}, {}},
      {{"--no-footer"}, {"Maze · 12 × 5"}, {"orbiline-print"}},
      {{"--title", ""}, {"Start", "orbiline-print"}, {"Maze"}},
  };
  for (const auto& row : table) {
    Args args{"--vertices", "12", "--levels", "5", "--second", "5"};
    args.insert(args.end(), row.more.begin(), row.more.end());
    const std::string text = textOf(printPdf(args));
    for (const std::string& found : row.found) {
      EXPECT_NE(text.find(found), std::string::npos) << found << " in\n" << text;
    }
    for (const std::string& absent : row.absent) {
      EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
    }
  }
  const SvgPage named = printSvg({"--vertices", "12", "--levels", "5", "--name-line"});
  ASSERT_EQ(named.rules.size(), 1u);
  EXPECT_EQ(segmentsOf(named.rules[0]).size(), 2u)
      << "a rule after the name and one after the date";

  // The footer is the command that makes the page again, as a shell reads it.
  const Args args{"--vertices",
                  "7",
                  "--levels",
                  "4",
                  "--second",
                  "9",
                  "--title",
                  "Ann's\nmaze",
                  "--caption-format",
                  "#{n}",
                  "--name-line",
                  "--line-width",
                  "0.3",
                  "--orientation",
                  "portrait",
                  "--paper",
                  "letter"};
  Args first = args;
  first.insert(first.end(), {"-o", path("first.svg")});
  ASSERT_EQ(print(first), 0) << err_;
  // Its lines joined, as a reader types it.
  const std::string pdf2 = printPdf(args);
  const std::string footer = runCommand("pdftotext " + quoted(pdf2) + " -").output;
  const std::size_t at = footer.find("orbiline-print ");
  ASSERT_NE(at, std::string::npos) << footer;
  std::string command = footer.substr(at, footer.find('\f', at) - at);
  while (!command.empty() && std::isspace(static_cast<unsigned char>(command.back()))) {
    command.pop_back();
  }
  std::replace(command.begin(), command.end(), '\n', ' ');
  EXPECT_EQ(command,
            "orbiline-print --vertices 7 --levels 4 --second 9 --paper letter --orientation "
            "portrait --line-width 0.3 --title $'Ann\\'s\\nmaze' --caption-format '#{n}' "
            "--name-line");
  std::ofstream(path("again.sh")) << ORBILINE_PRINT_BINARY << command.substr(14) << " -o "
                                  << quoted(path("again.svg")) << "\n";
  const Command again = runCommand("bash " + quoted(path("again.sh")));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(withoutSurfaceNumber(readFile(path("first.svg"))),
            withoutSurfaceNumber(readFile(path("again.svg"))));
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
      {{"--paper", "letter"}, "C", "792 x 612 pts (letter)"},
      {{"--paper", "A4"}, "en_US.UTF-8", "841.89 x 595.276 pts (A4)"},
      {{}, "en_US.UTF-8", "792 x 612 pts (letter)"},
      {{}, "de_DE.UTF-8", "841.89 x 595.276 pts (A4)"},
      {{"--orientation", "portrait"}, "de_DE.UTF-8", "595.276 x 841.89 pts (A4)"},
      {{"--orientation", "Portrait", "--paper", "letter"}, "C", "612 x 792 pts (letter)"},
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
  const Args shape{"--vertices", "5", "--levels", "5"};
  const auto with = [&](Args more) {
    Args args = shape;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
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
      {with({"--second", "60"}), "--second wants a whole number from 0 to 59, not '60'"},
      {with({"--second", "-1"}), "--second wants a whole number from 0 to 59, not '-1'"},
      {with({"-o", path("maze.txt")}),
       "'" + path("maze.txt") + "' does not end in .pdf, .svg or .png"},
      {with({"-o", path("pdf")}), "'" + path("pdf") + "' does not end in .pdf, .svg or .png"},
      {with({"--sheet", "0"}), "--sheet wants a whole number from 1 to 60, not '0'"},
      {with({"--sheet", "61"}), "--sheet wants a whole number from 1 to 60, not '61'"},
      {with({"--pages", "0"}), "--pages wants a whole number from 1 to 60, not '0'"},
      {with({"--pages", "2", "-o", path("x.svg")}),
       "--pages is for PDF output only: an SVG or PNG holds one page"},
      {with({"--sheet", "6", "--pages", "11"}),
       "--sheet 6 and --pages 11 ask for 66 mazes, but a shape has 60, one for each second"},
      {with({"--dpi", "300", "-o", out}), "--dpi is for PNG output only"},
      {with({"--dpi", "601", "-o", path("x.png")}),
       "--dpi wants a whole number from 30 to 600, not '601'"},
      {with({"--line-width", "0"}), "--line-width wants millimetres from 0.05 to 5, not '0'"},
      {with({"--line-width", "nan"}), "--line-width wants millimetres from 0.05 to 5, not 'nan'"},
      {with({"--paper", "a5"}), "--paper wants a4 or letter, not 'a5'"},
      {with({"--orientation", "sideways"}),
       "--orientation wants portrait, landscape or auto, not 'sideways'"},
      // What an error quotes is cut short and kept on one line.
      {with({"--paper", std::string(100000, 'x') + "\n"}),
       "--paper wants a4 or letter, not '" + std::string(40, 'x') + "...'"},
      {with({"--title", "bad \xC3\x28 text"}),
       "--title wants UTF-8 text whose only control characters are line breaks and tabs, not "
       "'bad \\xC3( text'"},
      {with({"--title", "bell\a"}),
       "--title wants UTF-8 text whose only control characters are line breaks and tabs, not "
       "'bell\\x07'"},
      {with({"--title", "1\n2\n3\n4"}),
       "--title is too long: it takes 4 lines on an a4 page, and at most 3 fit"},
      {with({"--caption-format", "{n} of {total}"}),
       "--caption-format wants a caption whose only fields are {n} and {second}, not '{n} of "
       "{total}'"},
      {with({"--caption-format", "{n"}),
       "--caption-format wants a caption whose only fields are {n} and {second}, not '{n'"},
      {with({"--sheet", "2", "--sheet", "3"}), "--sheet is given twice"},
      {with({"-o", out, "--output", out}), "--output is given twice"},
      {with({"--footer", "--no-footer"}), "--footer and --no-footer contradict each other"},
      {with({"--name-line=yes"}), "--name-line takes no value"},
      {{"--levels", "5"}, "--vertices is needed (3 to 61)"},
      {{"--vertices", "5"}, "--levels is needed (2 to 18)"},
      {{"--vertices"}, "--vertices needs a value"},
      {with({"-o"}), "-o needs a value"},
      {with({"--output"}), "--output needs a value"},
      {with({"--output", ""}), "--output needs a file name"},
      {{"--vertices", "5", "--vertices", "6", "--levels", "5"}, "--vertices is given twice"},
      {with({"--solution=yes"}), "--solution takes no value"},
      {{"--vertices", "5", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--vertices", "5", "--bogus=1"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {with({"maze.pdf"}), "unexpected argument 'maze.pdf' (see --help)"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(print(row.args), 2) << row.message;
    EXPECT_EQ(err_, "orbiline-print: " + row.message + "\n");
    EXPECT_EQ(out_, "");
  }
  EXPECT_EQ(entries(), std::vector<std::string>{});

  // A title too long for any page is refused, not shrunk.
  EXPECT_EQ(print(with({"--title", std::string(10000, 'x'), "-o", out})), 2);
  EXPECT_EQ(err_.rfind("orbiline-print: --title is too long: it takes ", 0), 0u) << err_;
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// The whole line is read first: an error anywhere in it is the answer, even
// beside --help; without one, --help answers, whatever a page would need.
TEST_F(PrintRun, HelpAnswersOnlyALineWithoutErrors) {
  const struct {
    Args args;
    int status;
    std::string err;
  } table[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--levels", "5", "--help"}, 0, ""},
      {{"--help", "--pages", "2", "-o", "x.svg", "--footer", "--no-footer"}, 0, ""},
      {{"--help", "--bogus"}, 2, "unknown option '--bogus' (see --help)"},
      {{"--bogus", "--help"}, 2, "unknown option '--bogus' (see --help)"},
      {{"--help", "--sheet", "0"}, 2, "--sheet wants a whole number from 1 to 60, not '0'"},
      {{"--help", "--sheet"}, 2, "--sheet needs a value"},
      {{"--help", "maze.pdf"}, 2, "unexpected argument 'maze.pdf' (see --help)"},
      {{"--help", "--help"}, 2, "--help is given twice"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(print(row.args), row.status) << row.args.back();
    if (row.status == 0) {
      EXPECT_EQ(out_, printUsage());
      EXPECT_EQ(err_, "");
    } else {
      EXPECT_EQ(out_, "");
      EXPECT_EQ(err_, "orbiline-print: " + row.err + "\n");
    }
  }
  EXPECT_EQ(printUsage().rfind("Usage: orbiline-print --vertices V --levels L", 0), 0u);
  EXPECT_EQ(entries(), std::vector<std::string>{});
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

#pragma once

// A maze on a headless PC for the drawing and finale tests: shape, corner
// tables, a hand-carved grid and a renderer, with pixel sets to reason about
// what was drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "maze/passage_grid.h"
#include "platform/virtual_pc.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"
#include "support/maze_checks.h"

namespace orbiline {

inline constexpr int kPixels = kScreenWidth * kScreenHeight;
using PixelSet = std::bitset<kPixels>;

// Big (a picture and a bitset-heavy caller): tests keep it on the heap.
struct DrawingRig {
  DrawingRig(int maxVertex, int maxLevel) {
    shape = MazeShape{static_cast<std::int16_t>(maxVertex), static_cast<std::int16_t>(maxLevel),
                      static_cast<std::int16_t>(maxVertex / 2)};
    computeCornerTables(shape, angles, corners);
  }

  static std::unique_ptr<DrawingRig> make(int maxVertex, int maxLevel) {
    return std::make_unique<DrawingRig>(maxVertex, maxLevel);
  }

  void carve(int level, int vertex, Direction d) {
    carvePassage(shape, grid, cellAt(level, vertex), d);
  }
  Cell goal() const { return cellAt(shape.maxLevel, shape.goalVertex); }
  int centreX(Cell cell) const { return cellCentreX(corners, cell); }
  int centreY(Cell cell) const { return cellCentreY(corners, cell); }
  void clearPicture() { pc.picture.pixels.fill(0); }
  std::uint8_t at(int x, int y) const { return pc.picture.at(x, y); }

  HeadlessHost host;
  VirtualPc pc{host};
  MazeShape shape;
  PassageGrid grid;  // every side a wall until carved
  AngleTable angles;
  CornerTable corners;
  MazeRenderer renderer{pc.screen, shape, grid, corners};
};

// The smallest maze (3 vertices, 2 levels), carved by hand: the outer level
// joined all round but across the seam, the inner level joined across the
// seam and cut between vertices 0 and 1, one passage between the levels at
// vertex 1.
inline void carveThreeByTwo(DrawingRig& rig) {
  rig.carve(0, 0, Clockwise);
  rig.carve(0, 1, Clockwise);
  rig.carve(0, 1, Inward);
  rig.carve(1, 1, Clockwise);
  rig.carve(1, 2, Clockwise);
}

// A perfect maze by a seeded depth-first walk from the start cell, so these
// tests need no generator.
inline void carveSpanningTree(DrawingRig& rig, unsigned seed) {
  std::mt19937 random(seed);
  const int levels = rig.shape.maxLevel + 1, vertices = rig.shape.maxVertex + 1;
  std::vector<bool> visited(static_cast<std::size_t>(levels * vertices), false);
  auto seen = [&](Cell c) { return visited[c.level * vertices + c.vertex]; };
  std::vector<Cell> trail{cellAt(0, 0)};
  visited[0] = true;
  while (!trail.empty()) {
    const Cell here = trail.back();
    std::vector<Direction> open;
    for (Direction dir : {Outward, Clockwise, Inward, Counterclockwise}) {
      const int level = here.level + kLevelStep[dir];
      if (level < 0 || level >= levels) continue;
      if (!seen(neighbour(rig.shape, here, dir))) open.push_back(dir);
    }
    if (open.empty()) {
      trail.pop_back();
      continue;
    }
    const Cell next = carvePassage(rig.shape, rig.grid, here, open[random() % open.size()]);
    visited[next.level * vertices + next.vertex] = true;
    trail.push_back(next);
  }
}

// Pixels reached from (x, y) through left, right, up and down neighbours
// without crossing a pixel of colour `border`; none when (x, y) is one.
inline PixelSet reach(const Picture& picture, int x, int y, int border) {
  PixelSet seen;
  if (picture.at(x, y) == border) return seen;
  std::vector<std::pair<int, int>> pending{{x, y}};
  seen.set(y * kScreenWidth + x);
  while (!pending.empty()) {
    auto [px, py] = pending.back();
    pending.pop_back();
    const std::pair<int, int> next[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (auto [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
      const int i = ny * kScreenWidth + nx;
      if (seen[i] || picture.at(nx, ny) == border) continue;
      seen.set(i);
      pending.push_back({nx, ny});
    }
  }
  return seen;
}

inline PixelSet pixelsOfColour(const Picture& picture, int colour) {
  PixelSet set;
  for (int i = 0; i < kPixels; ++i) set[i] = picture.pixels[i] == colour;
  return set;
}

inline bool contains(const PixelSet& set, int x, int y) { return set[y * kScreenWidth + x]; }

// A cell's outline as drawOutline puts it down on a blank screen, and the
// pixels enclosed by it.
struct CellPixels {
  PixelSet outline;
  PixelSet inside;
};

// Draws one cell outline at a time on a scratch PC of the same shape.
class CellOutliner {
 public:
  explicit CellOutliner(const DrawingRig& source)
      : scratch_(DrawingRig::make(source.shape.maxVertex, source.shape.maxLevel)) {}

  CellPixels operator()(Cell cell) {
    DrawingRig& rig = *scratch_;
    rig.renderer.drawOutline(cell, 3);

    // A line stays within the box of its end points; the walk that finds
    // what lies outside the outline starts on the box grown by one pixel.
    int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int ring : {cell.level + 0, cell.level + 1}) {
      for (int column : {cell.vertex + 0, cell.vertex + 1}) {
        left = std::min<int>(left, rig.corners.cornerX[ring][column]);
        right = std::max<int>(right, rig.corners.cornerX[ring][column]);
        top = std::min<int>(top, rig.corners.cornerY[ring][column]);
        bottom = std::max<int>(bottom, rig.corners.cornerY[ring][column]);
      }
    }
    left = std::max(left - 1, 0), right = std::min(right + 1, kScreenWidth - 1);
    top = std::max(top - 1, 0), bottom = std::min(bottom + 1, kScreenHeight - 1);

    CellPixels result;
    PixelSet outside;
    std::vector<std::pair<int, int>> pending;
    auto visit = [&](int x, int y) {
      if (x < left || x > right || y < top || y > bottom) return;
      const int i = y * kScreenWidth + x;
      if (outside[i] || rig.at(x, y) == 3) return;
      outside.set(i);
      pending.push_back({x, y});
    };
    for (int x = left; x <= right; ++x) visit(x, top), visit(x, bottom);
    for (int y = top; y <= bottom; ++y) visit(left, y), visit(right, y);
    while (!pending.empty()) {
      auto [x, y] = pending.back();
      pending.pop_back();
      visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
    }
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const int i = y * kScreenWidth + x;
        result.outline[i] = rig.at(x, y) == 3;
        result.inside[i] = !outside[i] && !result.outline[i];
        rig.pc.picture.pixels[i] = 0;
      }
    }
    return result;
  }

 private:
  std::unique_ptr<DrawingRig> scratch_;
};

inline CellPixels cellPixels(const DrawingRig& source, Cell cell) {
  return CellOutliner(source)(cell);
}

// Pictures equal pixel for pixel; a failure says how many differ and where
// the first is, instead of dumping 64000 values.
inline ::testing::AssertionResult samePixels(const Picture& actual, const Picture& expected) {
  int differing = 0, first = -1;
  for (int i = 0; i < kPixels; ++i) {
    if (actual.pixels[i] == expected.pixels[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const int x = first % kScreenWidth, y = first / kScreenWidth;
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at (" << x << ", " << y
         << "): " << int(actual.pixels[first]) << " instead of " << int(expected.pixels[first]);
}

inline std::string describePixels(const PixelSet& set) {
  if (set.none()) return "none";
  int first = 0;
  while (!set[first]) ++first;
  return std::to_string(set.count()) + " pixels, the first at (" +
         std::to_string(first % kScreenWidth) + ", " + std::to_string(first / kScreenWidth) + ")";
}

inline ::testing::AssertionResult noPixels(const PixelSet& set) {
  if (set.none()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describePixels(set);
}

inline ::testing::AssertionResult samePixelSets(const PixelSet& actual, const PixelSet& expected) {
  const PixelSet extra = actual & ~expected, missing = expected & ~actual;
  if (extra.none() && missing.none()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "extra: " << describePixels(extra) << "; missing: " << describePixels(missing);
}

// The pixels of the given lines, drawn alone on a blank screen in colour 3.
struct Line {
  int x1, y1, x2, y2;
};

inline Picture linesAlone(const std::vector<Line>& lines) {
  HeadlessHost host;
  auto pc = std::make_unique<VirtualPc>(host);
  for (const Line& l : lines) pc->screen.drawLine(l.x1, l.y1, l.x2, l.y2, 3);
  return pc->picture;
}

}  // namespace orbiline

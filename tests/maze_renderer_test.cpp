#include "render/maze_renderer.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/headless_host.h"
#include "platform/virtual_pc.h"
#include "support/golden.h"

namespace orbiline {
namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
using PixelSet = std::bitset<kPixels>;

Cell cellAt(int level, int vertex) {
  return Cell{static_cast<std::int16_t>(level), static_cast<std::int16_t>(vertex)};
}

// One PC with a maze shape, its corners and an empty grid (every side a wall).
struct Drawing {
  Drawing(int maxVertex, int maxLevel) {
    shape = MazeShape{static_cast<std::int16_t>(maxVertex), static_cast<std::int16_t>(maxLevel),
                      static_cast<std::int16_t>(maxVertex / 2)};
    computeCornerTables(shape, angles, corners);
  }

  void carve(int level, int vertex, Direction d) {
    carvePassage(shape, grid, cellAt(level, vertex), d);
  }
  void select(int level, int vertex) { current = cellAt(level, vertex); }
  void clearPicture() { pc.picture.pixels.fill(0); }
  std::uint8_t at(int x, int y) const { return pc.picture.at(x, y); }

  HeadlessHost host;
  VirtualPc pc{host};
  MazeShape shape;
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  Cell current;
  MazeRenderer renderer{pc.screen, shape, grid, corners, current};
};

// The smallest maze, carved by hand: the outer level joined all round but
// across the seam, the inner level joined across the seam and cut between
// vertices 0 and 1, and one passage between the levels at vertex 1.
void carveThreeByTwo(Drawing& d) {
  d.carve(0, 0, Clockwise);
  d.carve(0, 1, Clockwise);
  d.carve(0, 1, Inward);
  d.carve(1, 1, Clockwise);
  d.carve(1, 2, Clockwise);
}

// Pixels reached from (x, y) through left, right, up and down neighbours
// without crossing a pixel of colour `border`.
PixelSet reach(const Picture& picture, int x, int y, int border) {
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

PixelSet pixelsOfColour(const Picture& picture, int colour) {
  PixelSet set;
  for (int i = 0; i < kPixels; ++i) set[i] = picture.pixels[i] == colour;
  return set;
}

// A cell's outline as drawOutline puts it down on a blank screen, and the
// pixels inside it.
struct CellPixels {
  PixelSet outline;
  PixelSet inside;
};

CellPixels cellPixels(const Drawing& source, Cell cell) {
  auto scratch = std::make_unique<Drawing>(source.shape.maxVertex, source.shape.maxLevel);
  scratch->current = cell;
  scratch->renderer.drawOutline(3);
  CellPixels result;
  result.outline = pixelsOfColour(scratch->pc.picture, 3);
  result.inside = ~(result.outline | reach(scratch->pc.picture, 0, 0, 3));
  return result;
}

// The pixels of the given lines, drawn on a blank screen in colour 3.
struct Line {
  int x1, y1, x2, y2;
};

Picture linesAlone(const std::vector<Line>& lines) {
  HeadlessHost host;
  VirtualPc pc(host);
  for (const Line& l : lines) pc.screen.drawLine(l.x1, l.y1, l.x2, l.y2, 3);
  return pc.picture;
}

TEST(MazeRenderer, OutlineOfTheStartCellIsOneClosedPathFromTheTop) {
  Drawing d(2, 1);
  d.select(0, 0);
  d.renderer.drawOutline(3);
  // The path ends where it began, so a further lineTo starts at the top.
  d.pc.screen.lineTo(159, 199, 1);

  HeadlessHost host;
  VirtualPc expected(host);
  expected.screen.drawLine(159, 1, 296, 148, 3);
  expected.screen.drawLine(296, 148, 240, 129, 3);
  expected.screen.drawLine(240, 129, 159, 41, 3);
  expected.screen.drawLine(159, 41, 159, 1, 3);
  expected.screen.drawLine(159, 1, 159, 199, 1);
  EXPECT_EQ(d.pc.picture.pixels, expected.picture.pixels);
  EXPECT_EQ(d.current, cellAt(0, 0));
}

// A side shared by two cells is drawn from the same first corner to the same
// second corner by both, so the pixels agree, across the seam too.
TEST(MazeRenderer, NeighboursDrawTheirSharedSideWithTheSamePixels) {
  Drawing d(4, 2);
  for (int l = 0; l <= 2; ++l) {
    for (int v = 0; v <= 4; ++v) {
      for (Direction dir : {Clockwise, Inward}) {
        const Cell cell = cellAt(l, v);
        if (dir == Inward && l == 2) continue;
        const Cell other = neighbour(d.shape, cell, dir);
        SCOPED_TRACE(::testing::Message() << "cell (" << l << ", " << v << ") side " << dir);

        d.grid.at(cell) = static_cast<std::int16_t>(15 & ~kPassageBit[dir]);
        d.current = cell;
        d.clearPicture();
        d.renderer.drawWalls(3);
        const Picture fromCell = d.pc.picture;
        d.grid.at(cell) = 0;

        d.grid.at(other) = static_cast<std::int16_t>(15 & ~kPassageBit[opposite(dir)]);
        d.current = other;
        d.clearPicture();
        d.renderer.drawWalls(3);
        d.grid.at(other) = 0;

        EXPECT_GT(pixelsOfColour(fromCell, 3).count(), 2u);
        EXPECT_EQ(fromCell.pixels, d.pc.picture.pixels);
      }
    }
  }
}

TEST(MazeRenderer, LastCellsClockwiseSideIsTheFirstCellsCounterclockwiseSide) {
  Drawing d(6, 3);
  for (int l = 0; l <= 3; ++l) {
    d.grid.masks[l][6] = 15 & ~kPassageBit[Clockwise];
    d.select(l, 6);
    d.clearPicture();
    d.renderer.drawWalls(3);
    const Picture wall = d.pc.picture;
    EXPECT_EQ(wall.pixels, linesAlone({{159, d.corners.cornerY[l][0], 159,
                                        d.corners.cornerY[l + 1][0]}})
                               .pixels)
        << l;
  }
}

TEST(MazeRenderer, GoalWedgeRunsFromTheCentreToTheGoalCellsInnerCorners) {
  struct Case {
    int maxVertex, maxLevel;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {2, 1, {{159, 99, 185, 109}, {159, 99, 133, 109}}},
      {3, 2, {{159, 99, 189, 99}, {159, 99, 159, 118}}},
  };
  for (const Case& c : cases) {
    Drawing d(c.maxVertex, c.maxLevel);
    d.renderer.drawGoalWedge();
    EXPECT_EQ(d.pc.picture.pixels, linesAlone(c.lines).pixels) << c.maxVertex;
  }
}

TEST(MazeRenderer, NewMazeStartsFromAFreshScreen) {
  Drawing d(2, 1);
  carveThreeByTwo(d);
  d.pc.screen.enterGraphicsMode();
  d.pc.screen.setColours(0, 0);
  d.pc.screen.floodFill(10, 10, 2, 3);
  d.pc.screen.moveTextCursor(1, 1);
  d.pc.screen.printText("generating");

  d.renderer.drawNewMaze();

  EXPECT_TRUE(d.pc.screen.inGraphicsMode());
  EXPECT_EQ(d.pc.picture.palette, 1);
  EXPECT_EQ(d.pc.picture.background, 0);
  EXPECT_EQ(d.pc.screen.textRow(1), std::string(kTextColumns, ' '));
  EXPECT_EQ(d.at(10, 10), 0);
  // The outer ring is closed everywhere; the passage between the outer
  // cells at vertices 0 and 1 is a gap.
  EXPECT_EQ(d.at(159, 1), 3);
  EXPECT_EQ(d.at(268, 138), 0);
  EXPECT_TRUE(matchesGolden(d.pc.picture, "maze_3x2"));
}

TEST(MazeRenderer, MarkingTheOpenedGoalCellKeepsTheFillInside) {
  Drawing d(2, 1);
  carveThreeByTwo(d);
  openGoal(d.shape, d.grid);
  d.renderer.drawNewMaze();
  const PixelSet walls = pixelsOfColour(d.pc.picture, 3);
  // The open inner side is not drawn; only the wedge ends touch it.
  EXPECT_EQ(d.at(159, 109), 0);

  d.select(1, 1);
  d.renderer.markCell();

  EXPECT_EQ(d.current, cellAt(1, 1));
  const CellPixels goal = cellPixels(d, cellAt(1, 1));
  const PixelSet marked = pixelsOfColour(d.pc.picture, 2);
  EXPECT_EQ(marked & ~(goal.inside | goal.outline), PixelSet());
  EXPECT_EQ(goal.inside & ~walls & ~marked, PixelSet());
  // The inner side stays a colour-2 line; the wedge triangle stays black.
  for (int x = 134; x <= 184; ++x) EXPECT_EQ(d.at(x, 109), 2) << x;
  EXPECT_EQ(d.at(159, 105), 0);
  // Walls away from the cell's own outline keep their colour.
  EXPECT_EQ(walls & ~goal.outline & ~pixelsOfColour(d.pc.picture, 3), PixelSet());
  EXPECT_TRUE(matchesGolden(d.pc.picture, "maze_3x2_goal_marked"));
}

TEST(MazeRenderer, UnmarkingBesideAMarkedCellOpensAGapAndSparesTheNeighbour) {
  Drawing d(2, 1);
  carveThreeByTwo(d);
  d.renderer.drawNewMaze();
  d.select(0, 0);
  d.renderer.markCell();
  d.select(0, 1);
  d.renderer.markCell();
  const Picture bothMarked = d.pc.picture;
  // The shared side shows as part of one band of colour 2.
  EXPECT_EQ(d.at(268, 138), 2);

  d.select(0, 0);
  d.renderer.unmarkCell();

  EXPECT_EQ(d.current, cellAt(0, 0));
  const CellPixels start = cellPixels(d, cellAt(0, 0));
  const PixelSet ownPixels = start.inside | start.outline;
  for (int i = 0; i < kPixels; ++i) {
    if (ownPixels[i]) {
      EXPECT_NE(d.pc.picture.pixels[i], 2) << i % kScreenWidth << "," << i / kScreenWidth;
    } else {
      EXPECT_EQ(d.pc.picture.pixels[i], bothMarked.pixels[i])
          << i % kScreenWidth << "," << i / kScreenWidth;
    }
  }
  EXPECT_EQ(d.at(268, 138), 0);
  EXPECT_EQ(d.at(199, 65), 0);
  EXPECT_TRUE(matchesGolden(d.pc.picture, "maze_3x2_unmarked_beside_marked"));
}

TEST(MazeRenderer, UnmarkingABlackCellPaintsNothingButItsOutline) {
  Drawing d(2, 1);
  carveThreeByTwo(d);
  d.renderer.drawNewMaze();
  // The neighbour across the open side is marked; a fill that got past the
  // cell would wipe it.
  d.select(0, 1);
  d.renderer.markCell();
  const Picture before = d.pc.picture;

  d.select(0, 0);
  d.renderer.unmarkCell();

  const PixelSet outline = cellPixels(d, cellAt(0, 0)).outline;
  for (int i = 0; i < kPixels; ++i) {
    if (!outline[i]) {
      EXPECT_EQ(d.pc.picture.pixels[i], before.pixels[i])
          << i % kScreenWidth << "," << i / kScreenWidth;
    }
  }
  EXPECT_EQ(d.at(187, 138), 2);
}

// Some of the thinnest cells of the largest maze have their centre on their
// own outline: the fill starts on its border colour and paints nothing.
TEST(MazeRenderer, ThinCellWithItsCentreOnItsOutlineStaysUnfilled) {
  Drawing d(60, 17);
  int found = 0;
  for (int l = 17; l >= 12 && found < 3; --l) {
    for (int v = 0; v <= 60 && found < 3; ++v) {
      const Cell cell = cellAt(l, v);
      const CellPixels pixels = cellPixels(d, cell);
      const int cx = cellCentreX(d.corners, cell), cy = cellCentreY(d.corners, cell);
      if (!pixels.outline[cy * kScreenWidth + cx] || pixels.inside.none()) continue;
      ++found;
      SCOPED_TRACE(::testing::Message() << "cell (" << l << ", " << v << ")");

      d.clearPicture();
      d.current = cell;
      d.renderer.markCell();
      EXPECT_EQ(pixelsOfColour(d.pc.picture, 2) | pixelsOfColour(d.pc.picture, 3),
                pixels.outline);
      EXPECT_EQ(pixels.inside & ~pixelsOfColour(d.pc.picture, 0), PixelSet());
    }
  }
  EXPECT_GT(found, 0);
}

TEST(MazeRenderer, DrawingTheMazeAgainKeepsAnEarlierFill) {
  Drawing d(2, 1);
  carveThreeByTwo(d);
  d.renderer.drawNewMaze();
  d.select(0, 2);
  d.renderer.markCell();
  const Picture before = d.pc.picture;
  const std::size_t filled = pixelsOfColour(before, 2).count();
  EXPECT_GT(filled, 1000u);

  d.renderer.drawMaze();

  for (int i = 0; i < kPixels; ++i) {
    if (d.pc.picture.pixels[i] != before.pixels[i]) {
      EXPECT_EQ(d.pc.picture.pixels[i], 3) << i % kScreenWidth << "," << i / kScreenWidth;
    }
  }
  EXPECT_EQ(d.at(90, 94), 2);
  EXPECT_GT(pixelsOfColour(d.pc.picture, 2).count(), filled - 20);
}

// A larger maze carved by hand to look at: a spiral of passages, with a
// chain of marked cells from the start.
TEST(MazeRenderer, MarkedChainOnALargerMaze) {
  Drawing d(11, 4);
  for (int l = 0; l <= 4; ++l) {
    for (int v = 0; v < 11; ++v) d.carve(l, v, Clockwise);
    if (l < 4) d.carve(l, 11, Inward);
  }
  openGoal(d.shape, d.grid);
  d.renderer.drawNewMaze();
  for (int v = 0; v <= 11; ++v) {
    d.select(0, v);
    d.renderer.markCell();
  }
  d.select(1, 11);
  d.renderer.markCell();
  d.select(1, 10);
  d.renderer.markCell();
  d.select(1, 11);
  d.renderer.unmarkCell();
  EXPECT_TRUE(matchesGolden(d.pc.picture, "maze_12x5_marked"));
}

}  // namespace
}  // namespace orbiline

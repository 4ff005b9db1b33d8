#include "render/maze_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/drawing_rig.h"
#include "support/golden.h"

namespace orbiline {
namespace {

TEST(MazeRenderer, OutlineOfTheStartCellIsOneClosedPathFromTheTop) {
  auto d = DrawingRig::make(2, 1);
  d->renderer.drawOutline(cellAt(0, 0), 3);
  // The path ends where it began, so a further lineTo starts at the top.
  d->pc.screen.lineTo(159, 199, 1);

  const Picture expected = linesAlone(
      {{159, 1, 296, 148}, {296, 148, 240, 129}, {240, 129, 159, 41}, {159, 41, 159, 1}});
  auto withTail = DrawingRig::make(2, 1);
  withTail->pc.picture = expected;
  withTail->pc.screen.drawLine(159, 1, 159, 199, 1);
  EXPECT_TRUE(samePixels(d->pc.picture, withTail->pc.picture));
}

// A side shared by two cells is drawn from the same first corner to the same
// second corner by both, so the pixels agree, across the seam too.
TEST(MazeRenderer, NeighboursDrawTheirSharedSideWithTheSamePixels) {
  auto d = DrawingRig::make(12, 4);
  auto drawOnly = [&](Cell cell, Direction side) {
    d->grid.at(cell) = static_cast<std::int16_t>(15 & ~kPassageBit[side]);
    d->clearPicture();
    d->renderer.drawWalls(cell, 3);
    d->grid.at(cell) = 15;
    return d->pc.picture;
  };
  for (auto& row : d->grid.masks) row.fill(15);
  for (int l = 0; l <= d->shape.maxLevel; ++l) {
    for (int v = 0; v <= d->shape.maxVertex; ++v) {
      for (Direction dir : {Clockwise, Inward}) {
        if (dir == Inward && l == d->shape.maxLevel) continue;
        const Cell cell = cellAt(l, v);
        const Cell other = neighbour(d->shape, cell, dir);
        SCOPED_TRACE(::testing::Message() << "cell (" << l << ", " << v << ") side " << dir);
        const Picture fromCell = drawOnly(cell, dir);
        const Picture fromOther = drawOnly(other, opposite(dir));
        EXPECT_GT(pixelsOfColour(fromCell, 3).count(), 2u);
        EXPECT_TRUE(samePixels(fromCell, fromOther));
      }
    }
  }
}

TEST(MazeRenderer, LastCellsClockwiseSideLiesOnTheLineOfVertexZero) {
  auto d = DrawingRig::make(6, 3);
  for (int l = 0; l <= 3; ++l) {
    d->grid.masks[l][6] = 15 & ~kPassageBit[Clockwise];
    d->clearPicture();
    d->renderer.drawWalls(cellAt(l, 6), 3);
    EXPECT_TRUE(samePixels(d->pc.picture, linesAlone({{159, d->corners.cornerY[l][0], 159,
                                                       d->corners.cornerY[l + 1][0]}})))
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
    auto d = DrawingRig::make(c.maxVertex, c.maxLevel);
    d->renderer.drawGoalWedge();
    EXPECT_TRUE(samePixels(d->pc.picture, linesAlone(c.lines))) << c.maxVertex;
  }
}

TEST(MazeRenderer, NewMazeStartsFromAFreshScreen) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  d->pc.screen.enterGraphicsMode();
  d->pc.screen.setColours(0, 0);
  d->pc.screen.floodFill(10, 10, 2, 3);
  d->pc.screen.moveTextCursor(1, 1);
  d->pc.screen.printText("generating");

  d->renderer.drawNewMaze();

  EXPECT_TRUE(d->pc.screen.inGraphicsMode());
  EXPECT_EQ(d->pc.picture.palette, 1);
  EXPECT_EQ(d->pc.picture.background, 0);
  EXPECT_EQ(d->pc.screen.textRow(1), "");
  EXPECT_EQ(d->at(10, 10), 0);
  // The outer ring is closed everywhere; the passage between the outer
  // cells at vertices 0 and 1 is a gap.
  EXPECT_EQ(d->at(159, 1), 3);
  EXPECT_EQ(d->at(268, 138), 0);
  EXPECT_TRUE(matchesGolden(d->pc.picture, "maze_3x2"));
}

TEST(MazeRenderer, MarkingTheOpenedGoalCellKeepsTheFillInside) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  openGoal(d->shape, d->grid);
  d->renderer.drawNewMaze();
  const PixelSet walls = pixelsOfColour(d->pc.picture, 3);
  // The open inner side is not drawn; only the wedge ends touch it.
  EXPECT_EQ(d->at(159, 109), 0);

  d->renderer.markCell(cellAt(1, 1));

  const CellPixels goal = cellPixels(*d, cellAt(1, 1));
  const PixelSet marked = pixelsOfColour(d->pc.picture, 2);
  EXPECT_TRUE(noPixels(marked & ~(goal.inside | goal.outline)));
  EXPECT_TRUE(noPixels(goal.inside & ~walls & ~marked));
  // The inner side stays a colour-2 line; the wedge triangle stays black.
  for (int x = 134; x <= 184; ++x) EXPECT_EQ(d->at(x, 109), 2) << x;
  EXPECT_EQ(d->at(159, 105), 0);
  // Walls away from the cell's own outline keep their colour.
  EXPECT_TRUE(noPixels(walls & ~goal.outline & ~pixelsOfColour(d->pc.picture, 3)));
  EXPECT_TRUE(matchesGolden(d->pc.picture, "maze_3x2_goal_marked"));
}

TEST(MazeRenderer, UnmarkingBesideAMarkedCellOpensAGapAndSparesTheNeighbour) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  d->renderer.drawNewMaze();
  d->renderer.markCell(cellAt(0, 0));
  d->renderer.markCell(cellAt(0, 1));
  const Picture bothMarked = d->pc.picture;
  // The shared open side is part of one band of colour 2.
  EXPECT_EQ(d->at(268, 138), 2);

  d->renderer.unmarkCell(cellAt(0, 0));

  const CellPixels start = cellPixels(*d, cellAt(0, 0));
  const PixelSet own = start.inside | start.outline;
  EXPECT_TRUE(noPixels(own & pixelsOfColour(d->pc.picture, 2)));
  PixelSet changed;
  for (int i = 0; i < kPixels; ++i) changed[i] = d->pc.picture.pixels[i] != bothMarked.pixels[i];
  EXPECT_TRUE(noPixels(changed & ~own));
  EXPECT_EQ(d->at(268, 138), 0);
  EXPECT_EQ(d->at(199, 65), 0);
  EXPECT_TRUE(matchesGolden(d->pc.picture, "maze_3x2_unmarked_beside_marked"));
}

TEST(MazeRenderer, UnmarkingABlackCellPaintsNothingButItsOutline) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  d->renderer.drawNewMaze();
  // The neighbour across the open side is marked; a fill that got past the
  // cell would wipe it.
  d->renderer.markCell(cellAt(0, 1));
  const Picture before = d->pc.picture;

  d->renderer.unmarkCell(cellAt(0, 0));

  const PixelSet outline = cellPixels(*d, cellAt(0, 0)).outline;
  PixelSet changed;
  for (int i = 0; i < kPixels; ++i) changed[i] = d->pc.picture.pixels[i] != before.pixels[i];
  EXPECT_TRUE(noPixels(changed & ~outline));
  EXPECT_EQ(d->at(187, 138), 2);
}

// Some of the thinnest cells of the largest maze have their centre on their
// own outline: the fill starts on its border colour and paints nothing.
TEST(MazeRenderer, ThinCellWithItsCentreOnItsOutlineStaysUnfilled) {
  auto d = DrawingRig::make(60, 17);
  CellOutliner outliner(*d);
  int found = 0;
  for (int l = 17; l >= 12 && found < 3; --l) {
    for (int v = 0; v <= 60 && found < 3; ++v) {
      const Cell cell = cellAt(l, v);
      const CellPixels pixels = outliner(cell);
      if (!contains(pixels.outline, d->centreX(cell), d->centreY(cell)) || pixels.inside.none()) {
        continue;
      }
      ++found;
      SCOPED_TRACE(::testing::Message() << "cell (" << l << ", " << v << ")");

      d->clearPicture();
      d->renderer.markCell(cell);
      EXPECT_TRUE(noPixels(pixels.inside & pixelsOfColour(d->pc.picture, 2)));
      const Picture marked = d->pc.picture;
      d->clearPicture();
      d->renderer.drawOutline(cell, 2);
      d->renderer.drawWalls(cell, 3);
      EXPECT_TRUE(samePixels(marked, d->pc.picture));
    }
  }
  EXPECT_GT(found, 0);
}

// A fill started at a cell's centre stays in that cell: on every shape the
// centres of the thinnest cells, those of the innermost level, lie inside
// their own outline or on it, never beyond.  The goal cell's centre is never
// on its own walls, so the finale's flood always gets going.
TEST(MazeRenderer, EveryShapesInnermostCentresLieInTheirOwnCells) {
  int onOutline = 0;
  for (int maxVertex = 2; maxVertex <= 60; ++maxVertex) {
    for (int maxLevel = 1; maxLevel <= 17; ++maxLevel) {
      auto d = DrawingRig::make(maxVertex, maxLevel);
      const int ring = maxLevel + 1;
      for (int v = 0; v <= maxVertex; ++v) {
        SCOPED_TRACE(::testing::Message()
                     << "shape " << maxVertex << ", " << maxLevel << " vertex " << v);
        d->clearPicture();
        d->renderer.drawOutline(cellAt(maxLevel, v), 3);
        const auto [x, y] = d->renderer.centreOf(cellAt(maxLevel, v));
        if (d->at(x, y) == 3) {
          ++onOutline;
          continue;
        }
        // A fill from inside cannot reach the ring of pixels just beyond
        // the box of the cell's corners.
        d->pc.screen.floodFill(x, y, 1, 3);
        const auto& cx = d->corners.cornerX;
        const auto& cy = d->corners.cornerY;
        const int left =
            std::min({cx[ring - 1][v], cx[ring - 1][v + 1], cx[ring][v], cx[ring][v + 1]}) - 1;
        const int right =
            std::max({cx[ring - 1][v], cx[ring - 1][v + 1], cx[ring][v], cx[ring][v + 1]}) + 1;
        const int top =
            std::min({cy[ring - 1][v], cy[ring - 1][v + 1], cy[ring][v], cy[ring][v + 1]}) - 1;
        const int bottom =
            std::max({cy[ring - 1][v], cy[ring - 1][v + 1], cy[ring][v], cy[ring][v + 1]}) + 1;
        int escaped = 0;
        for (int px = left; px <= right; ++px) escaped += d->at(px, top) + d->at(px, bottom);
        for (int py = top; py <= bottom; ++py) escaped += d->at(left, py) + d->at(right, py);
        EXPECT_EQ(escaped, 0);
      }
      d->clearPicture();
      d->renderer.drawWalls(d->goal(), 3);
      EXPECT_NE(d->at(d->centreX(d->goal()), d->centreY(d->goal())), 3)
          << "shape " << maxVertex << ", " << maxLevel;
    }
  }
  EXPECT_GT(onOutline, 0);
}

TEST(MazeRenderer, DrawingTheMazeAgainKeepsAnEarlierFill) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  d->renderer.drawNewMaze();
  d->renderer.markCell(cellAt(0, 2));
  const Picture before = d->pc.picture;
  const std::size_t filled = pixelsOfColour(before, 2).count();
  EXPECT_GT(filled, 1000u);

  d->renderer.drawMaze();

  // Only walls are added.
  PixelSet changed;
  for (int i = 0; i < kPixels; ++i) changed[i] = d->pc.picture.pixels[i] != before.pixels[i];
  EXPECT_TRUE(noPixels(changed & ~pixelsOfColour(d->pc.picture, 3)));
  EXPECT_EQ(d->at(90, 94), 2);
  EXPECT_GT(pixelsOfColour(d->pc.picture, 2).count(), filled - 20);
}

// A larger maze carved by hand, to look at: each level a ring open all round
// but for one side at the seam, the levels joined at the last vertex; a
// chain of marked cells from the start, its last step taken back.
TEST(MazeRenderer, MarkedChainOnALargerMaze) {
  auto d = DrawingRig::make(11, 4);
  for (int l = 0; l <= d->shape.maxLevel; ++l) {
    for (int v = 0; v < 11; ++v) d->carve(l, v, Clockwise);
    if (l < 4) d->carve(l, 11, Inward);
  }
  openGoal(d->shape, d->grid);
  d->renderer.drawNewMaze();
  for (int v = 0; v <= 11; ++v) {
    d->renderer.markCell(cellAt(0, v));
  }
  d->renderer.markCell(cellAt(1, 11));
  d->renderer.markCell(cellAt(1, 10));
  d->renderer.unmarkCell(cellAt(1, 10));
  EXPECT_TRUE(matchesGolden(d->pc.picture, "maze_12x5_marked"));
}

}  // namespace
}  // namespace orbiline

#include "render/maze_renderer.h"

#include <array>

#include "render/colours.h"

namespace orbiline {

namespace {

// A corner of a cell, relative to its outer corner on vertex v.
struct CornerStep {
  int ring;
  int column;
};

// One side of a cell: drawn when the passage toward `direction` is closed,
// from `from` to `to`.  Neighbours name a shared side by the same two corners
// in the same order, so both put down the same pixels.
struct Side {
  Direction direction;
  CornerStep from;
  CornerStep to;
};

constexpr std::array<Side, 4> kSides{{
    {Outward, {0, 0}, {0, 1}},
    {Counterclockwise, {0, 0}, {1, 0}},
    {Inward, {1, 0}, {1, 1}},
    {Clockwise, {0, 1}, {1, 1}},
}};

}  // namespace

MazeRenderer::MazeRenderer(ScreenServices& screen, const MazeShape& shape, const PassageGrid& grid,
                           const CornerTable& corners)
    : screen_(screen), shape_(shape), grid_(grid), corners_(corners) {}

void MazeRenderer::drawWalls(Cell cell, int colour) {
  const int l = cell.level;
  const int v = cell.vertex;
  const int mask = grid_.at(cell);
  for (const Side& side : kSides) {
    if (mask & kPassageBit[side.direction]) continue;
    const int r1 = l + side.from.ring, c1 = v + side.from.column;
    const int r2 = l + side.to.ring, c2 = v + side.to.column;
    screen_.drawLine(corners_.cornerX[r1][c1], corners_.cornerY[r1][c1], corners_.cornerX[r2][c2],
                     corners_.cornerY[r2][c2], colour);
  }
}

void MazeRenderer::drawOutline(Cell cell, int colour) {
  const int l = cell.level;
  const int v = cell.vertex;
  const auto& x = corners_.cornerX;
  const auto& y = corners_.cornerY;
  screen_.drawLine(x[l][v], y[l][v], x[l][v + 1], y[l][v + 1], colour);
  screen_.lineTo(x[l + 1][v + 1], y[l + 1][v + 1], colour);
  screen_.lineTo(x[l + 1][v], y[l + 1][v], colour);
  screen_.lineTo(x[l][v], y[l][v], colour);
}

void MazeRenderer::drawMaze() {
  for (int l = 0; l <= shape_.maxLevel; ++l) {
    for (int v = 0; v <= shape_.maxVertex; ++v) drawWalls(cellAt(l, v), kWallColour);
  }
  drawGoalWedge();
}

void MazeRenderer::drawGoalWedge() {
  const int ring = shape_.maxLevel + 1;
  for (int column : {shape_.goalVertex + 0, shape_.goalVertex + 1}) {
    screen_.drawLine(kGoalApex.x, kGoalApex.y, corners_.cornerX[ring][column],
                     corners_.cornerY[ring][column], kWallColour);
  }
}

void MazeRenderer::drawNewMaze() {
  screen_.enterGraphicsMode();
  screen_.setColours(0, 1);
  screen_.clearScreen();
  screen_.hideKeyLegend();
  drawMaze();
}

void MazeRenderer::markCell(Cell cell) { fillCell(cell, kMarkColour); }

void MazeRenderer::unmarkCell(Cell cell) { fillCell(cell, kBackground); }

// The outline is drawn in the fill's border colour and closes the open sides
// too, so the fill stays inside the cell; the closed sides then get their
// wall colour back.
void MazeRenderer::fillCell(Cell cell, int colour) {
  drawOutline(cell, colour);
  const ScreenPoint centre = centreOf(cell);
  screen_.floodFill(centre.x, centre.y, colour, colour);
  drawWalls(cell, kWallColour);
}

ScreenPoint MazeRenderer::centreOf(Cell cell) const {
  return ScreenPoint{cellCentreX(corners_, cell), cellCentreY(corners_, cell)};
}

}  // namespace orbiline

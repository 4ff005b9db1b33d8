#include "render/maze_renderer.h"

#include <array>

namespace orbiline {

namespace {

// A corner of the current cell, relative to its outer corner on vertex v.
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

// The pixel nearest the common centre of the rings.
constexpr int kApexX = 159;
constexpr int kApexY = 99;

constexpr int kWallColour = 3;
constexpr int kMarkColour = 2;
constexpr int kBackground = 0;

}  // namespace

MazeRenderer::MazeRenderer(ScreenServices& screen, const MazeShape& shape, const PassageGrid& grid,
                           const CornerTable& corners, Cell& currentCell)
    : screen_(screen), shape_(shape), grid_(grid), corners_(corners), currentCell_(currentCell) {}

void MazeRenderer::drawWalls(int colour) {
  const int l = currentCell_.level;
  const int v = currentCell_.vertex;
  const int mask = grid_.at(currentCell_);
  for (const Side& side : kSides) {
    if (mask & kPassageBit[side.direction]) continue;
    const int r1 = l + side.from.ring, c1 = v + side.from.column;
    const int r2 = l + side.to.ring, c2 = v + side.to.column;
    screen_.drawLine(corners_.cornerX[r1][c1], corners_.cornerY[r1][c1], corners_.cornerX[r2][c2],
                     corners_.cornerY[r2][c2], colour);
  }
}

void MazeRenderer::drawOutline(int colour) {
  const int l = currentCell_.level;
  const int v = currentCell_.vertex;
  const auto& x = corners_.cornerX;
  const auto& y = corners_.cornerY;
  screen_.drawLine(x[l][v], y[l][v], x[l][v + 1], y[l][v + 1], colour);
  screen_.lineTo(x[l + 1][v + 1], y[l + 1][v + 1], colour);
  screen_.lineTo(x[l + 1][v], y[l + 1][v], colour);
  screen_.lineTo(x[l][v], y[l][v], colour);
}

void MazeRenderer::drawMaze() {
  for (int l = 0; l <= shape_.maxLevel; ++l) {
    for (int v = 0; v <= shape_.maxVertex; ++v) {
      currentCell_ = Cell{static_cast<std::int16_t>(l), static_cast<std::int16_t>(v)};
      drawWalls(kWallColour);
    }
  }
  drawGoalWedge();
}

void MazeRenderer::drawGoalWedge() {
  const int ring = shape_.maxLevel + 1;
  for (int column : {shape_.goalVertex + 0, shape_.goalVertex + 1}) {
    screen_.drawLine(kApexX, kApexY, corners_.cornerX[ring][column], corners_.cornerY[ring][column],
                     kWallColour);
  }
}

void MazeRenderer::drawNewMaze() {
  screen_.enterGraphicsMode();
  screen_.setColours(0, 1);
  screen_.clearScreen();
  screen_.hideKeyLegend();
  drawMaze();
}

// The outline is drawn in the fill's border colour and closes the open sides
// too, so the fill stays inside the cell; the closed sides then get their
// wall colour back.
void MazeRenderer::markCell() {
  drawOutline(kMarkColour);
  screen_.floodFill(centreX(), centreY(), kMarkColour, kMarkColour);
  drawWalls(kWallColour);
}

void MazeRenderer::unmarkCell() {
  drawOutline(kBackground);
  screen_.floodFill(centreX(), centreY(), kBackground, kBackground);
  drawWalls(kWallColour);
}

int MazeRenderer::centreX() const { return cellCentreX(corners_, currentCell_); }
int MazeRenderer::centreY() const { return cellCentreY(corners_, currentCell_); }

}  // namespace orbiline

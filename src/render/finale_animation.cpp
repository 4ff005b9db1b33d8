#include "render/finale_animation.h"

namespace orbiline {

namespace {

constexpr int kWallColour = 3;
constexpr int kMosaicColours = 4;

}  // namespace

void runFinale(MazeRenderer& renderer) {
  ScreenServices& screen = renderer.screen();
  const MazeShape& shape = renderer.shape();
  Cell& current = renderer.currentCell();

  // Over whatever is on the screen: in the random show this is what draws
  // the maze on the freshly cleared screen.
  renderer.drawMaze();

  // The maze is perfect and its outer boundary closed, so one fill from the
  // goal cell floods every corridor and nothing outside.
  current = Cell{shape.maxLevel, shape.goalVertex};
  const int goalX = renderer.centreX();
  const int goalY = renderer.centreY();
  for (int palette = 0; palette <= 1; ++palette) {
    screen.setColours(0, palette);
    screen.floodFill(goalX, goalY, palette + 1, kWallColour);
    screen.floodFill(goalX, goalY, 0, kWallColour);
  }

  screen.setColours(0, 0);
  // Runs on across levels, so with a vertex count that is not a multiple of
  // four the colours shift from one level to the next.
  int mosaicColour = 0;
  for (int level = 0; level <= shape.maxLevel; ++level) {
    for (int vertex = shape.maxVertex; vertex >= 0; --vertex) {
      current = Cell{static_cast<std::int16_t>(level), static_cast<std::int16_t>(vertex)};
      renderer.drawOutline(kWallColour);
      screen.floodFill(renderer.centreX(), renderer.centreY(), mosaicColour, kWallColour);
      mosaicColour = (mosaicColour + 1) % kMosaicColours;
    }
  }
}

}  // namespace orbiline

#include "render/finale_animation.h"

#include "render/colours.h"

namespace orbiline {

void runFinale(MazeRenderer& renderer) {
  ScreenServices& screen = renderer.screen();
  const MazeShape& shape = renderer.shape();

  // Over whatever is on the screen: in the random show this is what draws
  // the maze on the freshly cleared screen.
  renderer.drawMaze();

  // The maze is perfect and its outer boundary closed, so one fill from the
  // goal cell floods every corridor and nothing outside.
  const ScreenPoint goal = renderer.centreOf(cellAt(shape.maxLevel, shape.goalVertex));
  for (int palette = 0; palette <= 1; ++palette) {
    screen.setColours(0, palette);
    screen.floodFill(goal.x, goal.y, palette + 1, kWallColour);
    screen.floodFill(goal.x, goal.y, kBackground, kWallColour);
  }

  screen.setColours(0, 0);
  // Runs on across levels, so with a vertex count that is not a multiple of
  // four the colours shift from one level to the next.
  int mosaicColour = 0;
  for (int level = 0; level <= shape.maxLevel; ++level) {
    for (int vertex = shape.maxVertex; vertex >= 0; --vertex) {
      const Cell cell = cellAt(level, vertex);
      renderer.drawOutline(cell, kWallColour);
      const ScreenPoint centre = renderer.centreOf(cell);
      screen.floodFill(centre.x, centre.y, mosaicColour, kWallColour);
      mosaicColour = (mosaicColour + 1) % kColourCount;
    }
  }
}

}  // namespace orbiline

#pragma once

#include "maze/passage_grid.h"
#include "platform/screen.h"
#include "render/ring_geometry.h"

namespace orbiline {

// A point on the graphics screen.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Where the two lines of the goal wedge meet: the pixel nearest the common
// centre of the rings.
inline constexpr ScreenPoint kGoalApex{159, 99};

// Puts the maze on the screen.  Every operation on one cell names its cell,
// so what each caller draws where is written at the call.
class MazeRenderer {
 public:
  MazeRenderer(ScreenServices& screen, const MazeShape& shape, const PassageGrid& grid,
               const CornerTable& corners);

  // The closed sides of `cell` in `colour`; open sides stay as they are.
  void drawWalls(Cell cell, int colour);
  // All four sides of `cell` in `colour`, as one closed path.
  void drawOutline(Cell cell, int colour);
  void drawMaze();
  void drawGoalWedge();
  void drawNewMaze();
  // `cell` filled with the mark colour, or cleared to the background; either
  // way its closed sides get the wall colour back.
  void markCell(Cell cell);
  void unmarkCell(Cell cell);

  // The flood-fill start point of `cell`.
  ScreenPoint centreOf(Cell cell) const;

  ScreenServices& screen() { return screen_; }
  const MazeShape& shape() const { return shape_; }
  const PassageGrid& grid() const { return grid_; }

 private:
  void fillCell(Cell cell, int colour);

  ScreenServices& screen_;
  const MazeShape& shape_;
  const PassageGrid& grid_;
  const CornerTable& corners_;
};

}  // namespace orbiline

#pragma once

#include "maze/passage_grid.h"
#include "platform/screen.h"
#include "render/ring_geometry.h"

namespace orbiline {

// Puts the maze on the screen.  Every operation on one cell acts on
// `currentCell`, which the caller sets first.
class MazeRenderer {
 public:
  MazeRenderer(ScreenServices& screen, const MazeShape& shape, const PassageGrid& grid,
               const CornerTable& corners, Cell& currentCell);

  void drawWalls(int colour);
  void drawOutline(int colour);
  void drawMaze();
  void drawGoalWedge();
  void drawNewMaze();
  void markCell();
  void unmarkCell();

  // The flood-fill start point of currentCell.
  int centreX() const;
  int centreY() const;

  ScreenServices& screen() { return screen_; }
  const MazeShape& shape() const { return shape_; }
  const PassageGrid& grid() const { return grid_; }
  Cell& currentCell() { return currentCell_; }

 private:
  ScreenServices& screen_;
  const MazeShape& shape_;
  const PassageGrid& grid_;
  const CornerTable& corners_;
  Cell& currentCell_;
};

}  // namespace orbiline

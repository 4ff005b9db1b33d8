#pragma once

#include <stdexcept>
#include <vector>

#include "maze/passage_grid.h"
#include "render/ring_geometry.h"

namespace orbiline {

// A problem with the arguments, an output file or the run behind a maze; its
// message is one line naming the problem.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One maze exactly as the program built it: the shape, the passage grid with
// the goal opened, the corner table, and the route its own solver found.
struct BuiltMaze {
  int second = 0;
  MazeShape shape;
  PassageGrid grid;
  CornerTable corners;
  std::vector<Cell> route;  // from the start cell to the goal cell, both included
};

// Runs the whole program headless with the clock at `second`, answers the
// menu with choice 2 and the two counts as a user types them, and reads the
// maze and the solver's route back from the program's state once the route is
// shown.  Throws PrintError if the run does not get there.
BuiltMaze buildMaze(int vertices, int levels, int second);

}  // namespace orbiline

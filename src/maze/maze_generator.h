#pragma once

#include "maze/passage_grid.h"
#include "platform/numbers.h"
#include "platform/screen.h"

namespace orbiline {

// Carves a perfect maze into the shape's block of the grid: a random walk into
// unreached neighbours that, when stuck, scans on to the next reached cell.
// Shows "generating" / "the maze:" at the top left and counts down the
// passages still to carve on row 25.  Consumes exactly cells - 1 + 2 draws.
void generateMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
                  ScreenServices& screen);
// The same walk, drawing the same numbers; the status note and the countdown
// go to `screen` when it is given and nowhere when it is null, which is how a
// benchmark times the walk by itself.
void carveMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
               ScreenServices* screen);

}  // namespace orbiline

#pragma once

#include "render/maze_renderer.h"

namespace orbiline {

// The show that closes a maze: the maze redrawn, a flood of colour through
// every corridor from the goal cell and wiped again in each palette, then the
// mosaic of all cells.  Leaves palette 0 selected.
void runFinale(MazeRenderer& renderer);

}  // namespace orbiline

/*
 * Stores each passage between two cells as a bit in both masks, so either cell alone can tell
 * whether it is open.
 */
#include "maze/passage_grid.h"

namespace orbiline {

std::int16_t wrapVertex(const MazeShape& shape, int vertex) {
  if (vertex > shape.maxVertex) return 0;
  if (vertex < 0) return shape.maxVertex;
  return static_cast<std::int16_t>(vertex);
}

// Only the vertex wraps: Outward from level 0 yields level -1, so callers must check the level
// before indexing the grid.
Cell neighbour(const MazeShape& shape, Cell cell, Direction d) {
  return cellAt(cell.level + kLevelStep[d], wrapVertex(shape, cell.vertex + kVertexStep[d]));
}

bool isReached(const PassageGrid& grid, Cell cell) { return grid.at(cell) != 0; }

bool isOpen(const PassageGrid& grid, Cell cell, Direction d) {
  return (grid.at(cell) & kPassageBit[d]) != 0;
}

void clearGrid(const MazeShape& shape, PassageGrid& grid) {
  for (int v = 0; v <= shape.maxVertex; ++v) {
    for (int l = 0; l <= shape.maxLevel; ++l) grid.masks[l][v] = 0;
  }
}

Cell carvePassage(const MazeShape& shape, PassageGrid& grid, Cell cell, Direction d) {
  grid.at(cell) |= kPassageBit[d];
  const Cell next = neighbour(shape, cell, d);
  grid.at(next) |= kPassageBit[opposite(d)];
  return next;
}

void openGoal(const MazeShape& shape, PassageGrid& grid) {
  // One bit suffices here, as no cell of the shape lies further inward.
  grid.masks[shape.maxLevel][shape.goalVertex] |= kPassageBit[Inward];
}

}  // namespace orbiline

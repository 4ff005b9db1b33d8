#include "maze/maze_generator.h"

#include <algorithm>
#include <array>

#include "platform/numbers.h"

namespace orbiline {

void generateMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
                  ScreenServices& screen) {
  carveMaze(shape, grid, numbers, &screen);
}

void carveMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
               ScreenServices* screen) {
  const int maxVertex = shape.maxVertex;
  const int maxLevel = shape.maxLevel;

  clearGrid(shape, grid);
  int passagesCarved = 0;
  const int passagesNeeded = (maxVertex + 1) * (maxLevel + 1) - 1;

  // Both products in single precision.  Multiplying by the highest index
  // rather than the count keeps the first cell off the last vertex and off the
  // innermost level.  The vertex is drawn first.
  Cell walkCell;
  walkCell.vertex =
      static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * static_cast<float>(maxVertex)));
  walkCell.level =
      static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * static_cast<float>(maxLevel)));

  if (screen) {
    screen->moveTextCursor(1, 1);
    screen->printText("generating");
    screen->moveTextCursor(2, 1);
    screen->printText("the maze:");
    screen->moveTextCursor(25, 1);
    screen->printNumber(passagesNeeded);
    screen->printText("to go");
  }

  // Row 5 of the candidate rows applies only where row 4 cannot, and row 6
  // only where row 2 cannot, so four entries always suffice; two more give
  // room for the writes that the branch-free rows below make and then keep
  // or overwrite.
  std::array<Direction, 6> candidates{};
  const auto& masks = grid.masks;
  while (passagesCarved != passagesNeeded) {
    const int l = walkCell.level;
    const int v = walkCell.vertex;
    // Each row written at position k and kept by adding its condition to k:
    // the walk's neighbours are random, so branches on them would be
    // mispredicted at every other step.  A row whose condition fails reads a
    // cell inside the table (clamped, or at most one past the shape) that it
    // then ignores.
    int k = 0;
    candidates[k] = Outward;
    k += (l > 0) & (masks[std::max(l - 1, 0)][v] == 0);
    candidates[k] = Clockwise;
    k += (v < maxVertex) & (masks[l][v + 1] == 0);
    candidates[k] = Inward;
    k += (l < maxLevel) & (masks[l + 1][v] == 0);
    candidates[k] = Counterclockwise;
    k += (v > 0) & (masks[l][std::max(v - 1, 0)] == 0);
    // The moves across the seam come last.
    candidates[k] = Counterclockwise;
    k += (v == 0) & (masks[l][maxVertex] == 0);
    candidates[k] = Clockwise;
    k += (v == maxVertex) & (masks[l][0] == 0);

    if (k > 0) {
      // A draw on every pick, even with a single candidate, so a maze always
      // takes the same number of draws.
      const int position = floorToInt(numbers.nextRandom() * static_cast<float>(k));
      walkCell = carvePassage(shape, grid, walkCell, candidates[position]);
      ++passagesCarved;
      if (screen) {
        screen->moveTextCursor(25, 1);
        screen->printNumber(passagesNeeded - passagesCarved);
      }
      continue;
    }

    // Stuck: on through the grid, down the levels of each vertex and then to
    // the next vertex clockwise, to the next reached cell.  It need not have
    // a candidate; if it has none the walk simply comes back here.
    int level = l;
    int vertex = v;
    do {
      ++level;
      if (level > maxLevel) {
        level = 0;
        ++vertex;
        if (vertex > maxVertex) vertex = 0;
      }
    } while (!isReached(grid, cellAt(level, vertex)));
    walkCell = cellAt(level, vertex);
  }
}

}  // namespace orbiline

#include "maze/maze_generator.h"

#include <algorithm>
#include <array>

#include "platform/numbers.h"

namespace orbiline {

namespace {

// The candidates of the walk for each set of neighbours not yet reached (bit
// d for Direction d), listed in the order of the candidate rows: Outward,
// Clockwise, Inward, Counterclockwise.  The moves across the seam are the
// last two rows, so on vertex maxVertex, where the clockwise move crosses it,
// Clockwise stands after Counterclockwise.  On vertex 0 the counterclockwise
// move crosses it and stands last anyway.
struct CandidateRows {
  int count = 0;
  std::array<Direction, 4> directions{};
};

constexpr std::array<std::array<CandidateRows, 16>, 2> kCandidateRows = [] {
  constexpr std::array<std::array<Direction, 4>, 2> kOrder = {{
      {Outward, Clockwise, Inward, Counterclockwise},  // every vertex but the last
      {Outward, Inward, Counterclockwise, Clockwise},  // vertex maxVertex
  }};
  std::array<std::array<CandidateRows, 16>, 2> table{};
  for (std::size_t onLastVertex = 0; onLastVertex < 2; ++onLastVertex) {
    for (std::size_t open = 0; open < 16; ++open) {
      CandidateRows& rows = table[onLastVertex][open];
      for (const Direction d : kOrder[onLastVertex]) {
        if ((open >> d) & 1) rows.directions[static_cast<std::size_t>(rows.count++)] = d;
      }
    }
  }
  return table;
}();

}  // namespace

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

  const auto& masks = grid.masks;
  while (passagesCarved != passagesNeeded) {
    const int l = walkCell.level;
    const int v = walkCell.vertex;
    // Which neighbours are not reached yet, read without a branch: they are
    // random, so a branch on each would be mispredicted at every other step.
    // The clockwise and counterclockwise neighbours always exist (across the
    // seam on the first and the last vertex); a level outside the shape is
    // read clamped, or one past the shape, and then masked out.
    const int clockwise = v < maxVertex ? v + 1 : 0;
    const int counterclockwise = v > 0 ? v - 1 : maxVertex;
    const int open = ((l > 0) & (masks[std::max(l - 1, 0)][v] == 0)) << Outward |
                     (masks[l][clockwise] == 0) << Clockwise |
                     ((l < maxLevel) & (masks[l + 1][v] == 0)) << Inward |
                     (masks[l][counterclockwise] == 0) << Counterclockwise;
    const CandidateRows& rows = kCandidateRows[v == maxVertex][open];
    const int k = rows.count;

    if (k > 0) {
      // A draw on every pick, even with a single candidate, so a maze always
      // takes the same number of draws.
      const int position = floorToInt(numbers.nextRandom() * static_cast<float>(k));
      walkCell = carvePassage(shape, grid, walkCell, rows.directions[position]);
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

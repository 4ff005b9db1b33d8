#pragma once

// The invariants of a finished maze, without a test framework, so that the
// fuzz targets and the soak can check every maze they make as the tests do.

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "maze/passage_grid.h"

namespace orbiline {

// Every invariant of a finished maze in the shape's block of the grid:
// - every cell reached (mask not 0) and only the four passage bits used;
// - every passage recorded on both of its sides, across the seam between
//   vertex maxVertex and vertex 0 too;
// - the outer boundary closed, and the innermost level closed except for the
//   goal cell's inner side, which is open exactly when `goalOpened`;
// - exactly cells - 1 passages, all cells joined: one route between any two.
// Cells outside the block are not looked at.  Safe on any grid contents.
// Returns the faults found, one per line, or "" for a perfect maze.
inline std::string mazeFaults(const MazeShape& shape, const PassageGrid& grid, bool goalOpened) {
  const int maxV = shape.maxVertex;
  const int maxL = shape.maxLevel;
  if (maxV < 2 || maxV >= kGridVertices - 1 || maxL < 1 || maxL >= kGridLevels - 1 ||
      shape.goalVertex < 0 || shape.goalVertex > maxV) {
    std::ostringstream out;
    out << "shape outside the grid: maxVertex " << maxV << ", maxLevel " << maxL << ", goalVertex "
        << shape.goalVertex;
    return out.str();
  }
  const Cell goal{shape.maxLevel, shape.goalVertex};
  const int cells = (maxV + 1) * (maxL + 1);

  std::ostringstream faults;
  int faultCount = 0;
  auto fault = [&](Cell c, const char* what) {
    if (++faultCount <= 12) faults << "\n  (" << c.level << ", " << c.vertex << "): " << what;
  };

  int passages = 0;
  for (std::int16_t l = 0; l <= maxL; ++l) {
    for (std::int16_t v = 0; v <= maxV; ++v) {
      const Cell c{l, v};
      const int mask = grid.at(c);
      if (mask == 0) fault(c, "not reached");
      if ((mask & ~0xF) != 0) fault(c, "bits beyond the four passage bits");
      for (int di = 0; di < 4; ++di) {
        const auto d = static_cast<Direction>(di);
        if ((mask & kPassageBit[d]) == 0) continue;
        if (d == Outward && l == 0) {
          fault(c, "outer boundary open");
          continue;
        }
        if (d == Inward && l == maxL) {
          if (!(goalOpened && c == goal)) fault(c, "innermost level open toward the centre");
          continue;
        }
        const Cell n = neighbour(shape, c, d);
        if ((grid.at(n) & kPassageBit[opposite(d)]) == 0) {
          fault(c, d == Outward     ? "Outward passage not recorded beyond it"
                   : d == Clockwise ? "Clockwise passage not recorded beyond it"
                   : d == Inward    ? "Inward passage not recorded beyond it"
                                    : "Counterclockwise passage not recorded beyond it");
        } else if (d == Clockwise || d == Inward) {
          ++passages;  // each passage once, from its counterclockwise or outer cell
        }
      }
    }
  }
  if (goalOpened && (grid.at(goal) & kPassageBit[Inward]) == 0) {
    fault(goal, "goal cell not open toward the centre");
  }
  if (passages != cells - 1) {
    faults << "\n  " << passages << " passages between cells, expected " << cells - 1;
    ++faultCount;
  }

  // Walk every two-sided passage from the start cell.
  std::array<std::array<bool, kGridVertices>, kGridLevels> seen{};
  std::vector<Cell> pending{Cell{0, 0}};
  seen[0][0] = true;
  int joined = 0;
  while (!pending.empty()) {
    const Cell c = pending.back();
    pending.pop_back();
    ++joined;
    for (int di = 0; di < 4; ++di) {
      const auto d = static_cast<Direction>(di);
      if ((d == Outward && c.level == 0) || (d == Inward && c.level == maxL)) continue;
      const Cell n = neighbour(shape, c, d);
      if (!isOpen(grid, c, d) || !isOpen(grid, n, opposite(d))) continue;
      if (seen[n.level][n.vertex]) continue;
      seen[n.level][n.vertex] = true;
      pending.push_back(n);
    }
  }
  if (joined != cells) {
    faults << "\n  " << joined << " of " << cells << " cells joined to the start cell";
    ++faultCount;
  }

  if (faultCount == 0) return {};
  std::ostringstream out;
  out << "not a perfect maze (maxVertex " << maxV << ", maxLevel " << maxL << ", goal opened "
      << goalOpened << "), " << faultCount << " faults:" << faults.str();
  return out.str();
}

}  // namespace orbiline

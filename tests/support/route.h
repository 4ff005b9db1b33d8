#pragma once

#include <array>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "maze/maze_generator.h"
#include "maze/passage_grid.h"
#include "platform/virtual_pc.h"

namespace orbiline::testing {

// The arrow keys, as a key script, that walk the first maze a run seeded
// with `second` builds for `shape`, from the start cell into the centre, by
// the shortest way: the same seed builds the same maze.
inline std::string routeToCentre(int second, MazeShape shape) {
  HeadlessHost host;
  VirtualPc twin(host);
  twin.numbers.seedRandom(second);
  PassageGrid grid;
  generateMaze(shape, grid, twin.numbers, twin.screen);
  shape.goalVertex = static_cast<std::int16_t>(shape.maxVertex / 2);

  // Breadth-first from the start cell, remembering how each cell was entered.
  std::array<std::array<int, kGridVertices>, kGridLevels> cameBy{};
  for (auto& level : cameBy) level.fill(-1);
  std::vector<Cell> queue{Cell{0, 0}};
  cameBy[0][0] = 4;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Cell c = queue[i];
    for (int d = 0; d < 4; ++d) {
      const auto dir = static_cast<Direction>(d);
      if (!isOpen(grid, c, dir)) continue;
      const Cell n = neighbour(shape, c, dir);
      if (cameBy[n.level][n.vertex] != -1) continue;
      cameBy[n.level][n.vertex] = d;
      queue.push_back(n);
    }
  }
  const char* const kArrow[4] = {"{Up}", "{Right}", "{Down}", "{Left}"};
  std::vector<std::string> steps{"{Down}"};  // out of the goal cell into the centre
  for (Cell c{shape.maxLevel, shape.goalVertex}; !(c == Cell{0, 0});) {
    const int d = cameBy[c.level][c.vertex];
    steps.push_back(kArrow[d]);
    c = neighbour(shape, c, opposite(static_cast<Direction>(d)));
  }
  std::string script;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) script += *step;
  return script;
}

}  // namespace orbiline::testing

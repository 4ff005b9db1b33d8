#pragma once

#include <array>
#include <cstdint>

#include "maze/passage_grid.h"
#include "platform/keyboard.h"
#include "render/maze_renderer.h"
#include "solve/play_session.h"

namespace orbiline {

// The cell most recently taken from the stack at each depth; entry 0 is the
// start cell.  Sized for the longest route of the largest maze.
struct PathList {
  static constexpr int kCapacity = kGridLevels * kGridVertices;
  std::array<Cell, kCapacity> entries{};
};

// The computer's depth-first search from the start cell to the goal, each
// visited cell flashed, then the route marked and a wait for any key.  The
// cell the search stands on is the caller's (the program keeps it with the
// rest of its state); only the search moves it while it runs.
class AutoSolver {
 public:
  AutoSolver(MazeRenderer& renderer, KeyboardServices& keyboard, PositionStack& stack,
             PathList& path, Cell& searchCell);

  void runAutoSolver();
  void pushFrame(Direction d);
  void popFrame();

  std::int16_t depth() const { return depth_; }

 private:
  MazeRenderer& renderer_;
  KeyboardServices& keyboard_;
  PositionStack& stack_;
  PathList& path_;
  Cell& searchCell_;
  Direction backDirection_ = Outward;
  std::int16_t depth_ = 0;
};

}  // namespace orbiline

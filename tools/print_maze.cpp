#include "print_maze.h"

#include <string>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "replay.h"
#include "shell/mode_sequencer.h"

namespace orbiline {

namespace {

// The answers a user types for "Computer solves the maze".
std::string solverAnswers(int vertices, int levels) {
  return "2{Enter}" + std::to_string(vertices) + "{Enter}" + std::to_string(levels) + "{Enter}";
}

// The solver writes PathList from depth 1 upwards and takes the goal exactly
// once, at the route's last depth; entries below it are the route, entries
// above it are left from dead ends.
std::vector<Cell> routeToGoal(const PathList& path, Cell goal) {
  std::vector<Cell> route;
  for (const Cell& cell : path.entries) {
    route.push_back(cell);
    if (cell == goal) return route;
  }
  throw PrintError("the program's solver left no route to the goal");
}

}  // namespace

BuiltMaze buildMaze(int vertices, int levels, int second) {
  ReplayOptions run;
  run.second = second;
  // The solver's wait for a key after the route is the first look at an
  // empty keyboard once the answers are typed: the run ends right there.
  run.idleSeconds = 0;

  HeadlessHost host(hostOptions(run), parseKeyScript(solverAnswers(vertices, levels)));
  Program program(host);
  program.run();

  const ProgramState& state = program.state();
  if (program.endReason() != EndReason::Idle || state.shape.maxVertex != vertices - 1 ||
      state.shape.maxLevel != levels - 1) {
    throw PrintError("the program did not build the maze of " + std::to_string(vertices) + " × " +
                     std::to_string(levels) +
                     " (its run ended: " + endReasonName(program.endReason()) + ")");
  }

  BuiltMaze maze;
  maze.second = second;
  maze.shape = state.shape;
  maze.grid = state.grid;
  maze.corners = state.corners;
  maze.route = routeToGoal(state.path, Cell{state.shape.maxLevel, state.shape.goalVertex});
  return maze;
}

}  // namespace orbiline

#include "solve/auto_solver.h"

namespace orbiline {

namespace {

// The largest maze: 61 vertices by 18 levels.  Its search pushes every cell
// but the start at most once, since each cell is entered only from the one
// neighbour on its route from the start, and no route is longer than the
// maze has cells.
constexpr int kMostCells = 61 * 18;
static_assert(PositionStack::kCapacity >= 4 * (kMostCells - 1),
              "the stack must hold a waiting frame for every cell of the largest maze");
static_assert(PathList::kCapacity >= kMostCells,
              "the path list must hold the longest route of the largest maze");
static_assert(PositionStack::kCapacity <= 32767, "the entry count is a 16-bit integer");

}  // namespace

AutoSolver::AutoSolver(MazeRenderer& renderer, KeyboardServices& keyboard, PositionStack& stack,
                       PathList& path, Cell& searchCell)
    : renderer_(renderer),
      keyboard_(keyboard),
      stack_(stack),
      path_(path),
      searchCell_(searchCell) {}

void AutoSolver::runAutoSolver() {
  ScreenServices& screen = renderer_.screen();
  const MazeShape& shape = renderer_.shape();
  const PassageGrid& grid = renderer_.grid();
  Cell& current = searchCell_;

  stack_.count = 0;
  depth_ = 0;
  screen.moveTextCursor(1, 1);
  screen.printText("solving");
  current = cellAt(0, 0);
  backDirection_ = Outward;
  // No record of visited cells: in a perfect maze a search that never steps
  // back through the side it came in by meets no cell twice.
  while (!(current.level == shape.maxLevel && current.vertex == shape.goalVertex)) {
    // Pushed left turn first, so the right turn is taken first.
    for (int turn = 1; turn <= 3; ++turn) {
      const auto d = static_cast<Direction>((backDirection_ + turn) & 3);
      if (isOpen(grid, current, d)) pushFrame(d);
    }
    popFrame();
    path_.entries[depth_] = current;
    renderer_.markCell(current);
    // Marked and unmarked straight away, the cell would come and go between
    // two refreshes of the display; each visited cell is shown once.
    screen.waitForRetrace();
    renderer_.unmarkCell(current);
  }

  screen.moveTextCursor(1, 1);
  screen.printText("solution:");
  // Once the goal is taken, entries 0 to its depth are exactly its route.
  for (int k = 0; k <= depth_; ++k) {
    current = path_.entries[k];
    renderer_.markCell(current);
  }
  screen.moveTextCursor(24, 1);
  screen.printText("Press");
  screen.moveTextCursor(25, 1);
  screen.printText("any key");
  while (keyboard_.pollKey().empty()) {
  }
}

void AutoSolver::pushFrame(Direction d) {
  const Cell next = neighbour(renderer_.shape(), searchCell_, d);
  stack_.push(next.vertex);
  stack_.push(next.level);
  stack_.push(opposite(d));
  stack_.push(static_cast<std::int16_t>(depth_ + 1));
}

void AutoSolver::popFrame() {
  depth_ = stack_.pop();
  backDirection_ = static_cast<Direction>(stack_.pop());
  searchCell_.level = stack_.pop();
  searchCell_.vertex = stack_.pop();
}

}  // namespace orbiline

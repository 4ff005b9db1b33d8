#include "solve/auto_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/maze_checks.h"
#include "support/solve_stage.h"

namespace orbiline {
namespace {

// A solver on a stage; the key that ends the final wait is typed ahead.
struct SolverStage {
  SolverStage(int maxVertex, int maxLevel, HeadlessHost::Options options = HeadlessHost::Options{})
      : stage(maxVertex, maxLevel, "", options) {}

  void run() {
    stage.draw();
    ASSERT_TRUE(isPerfectMaze(stage.shape, stage.grid, true));
    ASSERT_TRUE(stage.pc.keys.push("x"));
    solver.runAutoSolver();
  }

  std::vector<Cell> route() const {
    return std::vector<Cell>(stage.path.entries.begin(),
                             stage.path.entries.begin() + solver.depth() + 1);
  }

  SolveStage stage;
  AutoSolver solver{stage.renderer, stage.pc.keyboard, stage.stack, stage.path, stage.currentCell};
};

// The route from the start to the goal, found by a breadth-first walk along
// the passages, independently of the solver.
std::vector<Cell> routeByWalking(const MazeShape& shape, const PassageGrid& grid) {
  std::array<std::array<Cell, kGridVertices>, kGridLevels> from{};
  std::array<std::array<bool, kGridVertices>, kGridLevels> seen{};
  std::vector<Cell> frontier{cellAt(0, 0)};
  seen[0][0] = true;
  for (std::size_t next = 0; next < frontier.size(); ++next) {
    const Cell c = frontier[next];
    for (int di = 0; di < 4; ++di) {
      const auto d = static_cast<Direction>(di);
      if (!isOpen(grid, c, d) || (d == Inward && c.level == shape.maxLevel)) continue;
      const Cell n = neighbour(shape, c, d);
      if (seen[n.level][n.vertex]) continue;
      seen[n.level][n.vertex] = true;
      from[n.level][n.vertex] = c;
      frontier.push_back(n);
    }
  }
  std::vector<Cell> route{Cell{shape.maxLevel, shape.goalVertex}};
  while (!(route.back() == cellAt(0, 0)))
    route.push_back(from[route.back().level][route.back().vertex]);
  std::reverse(route.begin(), route.end());
  return route;
}

TEST(AutoSolver, TurnsRightFirstAndJumpsBackToTheLatestBranchAfterADeadEnd) {
  SolverStage s(3, 2);
  carveMazeB(s.stage);
  // Each cell that starts to fill with colour 2 in a shown frame, in order.
  std::vector<Cell> flashes;
  bool solvingShown = false;
  {
    s.stage.draw();
    CellInteriors interiors(s.stage);
    for (const Cell& c : interiors.cells())
      ASSERT_FALSE(interiors.pixels(c).empty()) << describe(c);
    std::vector<Cell> lit;
    s.stage.onFrame.call = [&](const Picture& picture, std::int64_t) {
      const std::vector<Cell> now = interiors.touched(picture);
      for (const Cell& c : now) {
        if (std::find(lit.begin(), lit.end(), c) == lit.end()) flashes.push_back(c);
      }
      lit = now;
      solvingShown |= s.stage.pc.screen.textRow(1).starts_with("solving");
    };
    ASSERT_TRUE(s.stage.pc.keys.push("x"));
    s.solver.runAutoSolver();

    // Visited cells off the route end black; exactly the route is filled.
    EXPECT_EQ(describe(interiors.filled(s.stage.pc.picture)),
              describe({cellAt(0, 0), cellAt(0, 1), cellAt(1, 0), cellAt(1, 1), cellAt(2, 0),
                        cellAt(2, 1)}));
    EXPECT_EQ(describe(interiors.touched(s.stage.pc.picture)),
              describe(interiors.filled(s.stage.pc.picture)));
  }
  const std::vector<Cell> route{cellAt(0, 0), cellAt(0, 1), cellAt(1, 1),
                                cellAt(1, 0), cellAt(2, 0), cellAt(2, 1)};
  // The right turn across the seam into the dead end first, the start never
  // flashed, the goal once; then the route, marked from the start.
  std::vector<Cell> expected{cellAt(0, 3), cellAt(0, 2), cellAt(1, 2), cellAt(1, 3),
                             cellAt(2, 3), cellAt(2, 2), cellAt(0, 1), cellAt(1, 1),
                             cellAt(1, 0), cellAt(2, 0), cellAt(2, 1)};
  expected.insert(expected.end(), route.begin(), route.end());
  EXPECT_EQ(describe(flashes), describe(expected));
  EXPECT_TRUE(solvingShown);

  EXPECT_EQ(s.solver.depth(), 5);
  EXPECT_EQ(describe(s.route()), describe(route));
  // Left over from the dead end, beyond the goal's depth.
  EXPECT_EQ(s.stage.path.entries[6], cellAt(2, 2));
}

TEST(AutoSolver, ShowsEveryVisitedCellMarkedInSomeFrameOfTheSearch) {
  SolverStage s(3, 2);
  carveMazeB(s.stage);
  s.stage.draw();
  CellInteriors interiors(s.stage);
  // Marked: nearly all of the inside colour 2.  The closed sides drawn back
  // in colour 3 after the fill take a pixel here and there from the inside,
  // since a line and its reverse need not put down the same pixels.
  auto marked = [&](const Picture& picture, Cell c) {
    const std::vector<int>& inside = interiors.pixels(c);
    std::size_t painted = 0;
    for (int i : inside) painted += picture.pixels[i] == 2;
    return painted * 10 >= inside.size() * 9;
  };
  std::vector<Cell> touched;
  std::vector<Cell> shownMarked;
  auto note = [](std::vector<Cell>& cells, Cell c) {
    if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
  };
  s.stage.onFrame.call = [&](const Picture& picture, std::int64_t) {
    if (!s.stage.pc.screen.textRow(1).starts_with("solving")) return;
    for (const Cell& c : interiors.touched(picture)) {
      note(touched, c);
      if (marked(picture, c)) note(shownMarked, c);
    }
  };
  ASSERT_TRUE(s.stage.pc.keys.push("x"));
  s.solver.runAutoSolver();
  // All eleven cells the search takes from the stack, each seen marked.
  EXPECT_EQ(touched.size(), 11u);
  EXPECT_EQ(describe(shownMarked), describe(touched));
}

TEST(AutoSolver, ShowsTheRouteAcrossTheSeamAndWaitsForAKey) {
  SolverStage s(3, 2);
  carveMazeA(s.stage);
  // Two keys typed before the search: the search reads neither, the final
  // wait takes the first at once and leaves the second.
  s.stage.draw();
  ASSERT_TRUE(s.stage.pc.keys.push(std::string(keys::kEsc)));
  ASSERT_TRUE(s.stage.pc.keys.push("y"));
  s.solver.runAutoSolver();
  EXPECT_EQ(s.stage.pc.keys.size(), 1u);
  EXPECT_EQ(s.stage.pc.keys.pop(), "y");

  EXPECT_EQ(describe(s.route()),
            describe({cellAt(0, 0), cellAt(0, 3), cellAt(0, 2), cellAt(1, 2), cellAt(1, 3),
                      cellAt(1, 0), cellAt(2, 0), cellAt(2, 1)}));
  CellInteriors interiors(s.stage);
  EXPECT_EQ(describe(interiors.filled(s.stage.pc.picture)),
            describe({cellAt(0, 0), cellAt(0, 2), cellAt(0, 3), cellAt(1, 0), cellAt(1, 2),
                      cellAt(1, 3), cellAt(2, 0), cellAt(2, 1)}));
  EXPECT_TRUE(matchesGolden(s.stage.pc.picture, "solver_route"));

  // "solution:" over "solving", and the note at the foot, none ending its
  // line: nothing scrolled and the text cursor stays after "any key".
  EXPECT_EQ(s.stage.pc.screen.textRow(1).substr(0, 9), "solution:");
  EXPECT_EQ(s.stage.pc.screen.textRow(24), "Press");
  EXPECT_EQ(s.stage.pc.screen.textRow(25), "any key");
  EXPECT_EQ(s.stage.pc.screen.cursorRow(), 25);
  EXPECT_EQ(s.stage.pc.screen.cursorColumn(), 8);
}

TEST(AutoSolver, EmptiesTheStackItIsLentBeforeSearching) {
  SolverStage s(3, 2);
  carveMazeA(s.stage);
  // As play leaves it after 500 saved positions.
  for (int i = 0; i < 1000; ++i) s.stage.stack.push(static_cast<std::int16_t>(i % 3));
  s.run();
  EXPECT_EQ(s.solver.depth(), 7);
  // Only the frame of (0, 1), pushed from the start, was still waiting.
  EXPECT_EQ(s.stage.stack.count, 4);
}

// 61 vertices by 18 levels: rings of cells joined one after another, with a
// dead-end tooth hanging off every cell of each ring.  The search follows the
// ring and leaves each tooth waiting, so about 500 frames wait at once when
// the goal (itself a tooth of the last ring) is taken.
void carveComb(SolveStage& stage) {
  // Rings going counterclockwise from vertex 0 keep their teeth on the level
  // inside, rings going clockwise from vertex 1 on the level outside; a ring
  // leaves its tooth level out where it joins the next ring.
  struct Ring {
    int level;
    Direction way;
  };
  const std::vector<Ring> rings{
      {0, Counterclockwise},  {3, Clockwise},        {4, Counterclockwise},
      {7, Clockwise},         {8, Counterclockwise}, {11, Clockwise},
      {12, Counterclockwise}, {15, Clockwise},       {16, Counterclockwise}};
  for (const Ring& ring : rings) {
    const bool inward = ring.way == Counterclockwise;
    Cell c = cellAt(ring.level, inward ? 0 : 1);
    for (int step = 0; step <= 60; ++step) {
      const bool joint = c.vertex == 1 && ring.level != 16;
      if (!joint) stage.carve(c, {inward ? Inward : Outward});
      if (step < 60) c = stage.carve(c, {ring.way});
    }
    if (ring.level == 16) break;
    stage.carveRun(c, Inward, inward ? 3 : 1);
  }
}

// 61 vertices by 18 levels: one corridor winding ring by ring from the start
// to the goal, 1068 cells long, and a dead end beside the goal.
void carveSerpentine(SolveStage& stage) {
  Cell c = cellAt(0, 0);
  for (int level = 0; level <= 16; ++level) {
    c = stage.carveRun(c, level % 2 ? Counterclockwise : Clockwise, 60);
    c = stage.carve(c, {Inward});
  }
  stage.carveRun(c, Counterclockwise, 30);
  stage.carveRun(stage.carve(cellAt(16, 0), {Inward}), Clockwise, 29);
}

TEST(AutoSolver, StaysInsideItsTablesOnTheLargestMazes) {
  HeadlessHost::Options options;
  options.limitSeconds = 1e6;
  {
    SCOPED_TRACE("more than 250 frames waiting");
    SolverStage s(60, 17, options);
    carveComb(s.stage);
    s.run();
    EXPECT_GT(s.stage.stack.count, 4 * 250);
    EXPECT_EQ(describe(s.route()), describe(routeByWalking(s.stage.shape, s.stage.grid)));
  }
  {
    SCOPED_TRACE("a route longer than 1000 steps");
    SolverStage s(60, 17, options);
    carveSerpentine(s.stage);
    s.run();
    EXPECT_EQ(s.solver.depth(), 1067);
    EXPECT_EQ(describe(s.route()), describe(routeByWalking(s.stage.shape, s.stage.grid)));
  }
}

}  // namespace
}  // namespace orbiline

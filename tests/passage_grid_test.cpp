/*
 * Checks the maze grid from single steps up to whole mazes: turning a direction round, stepping to
 * a neighbour with wrap at the seam, clearing, carving passages and opening the goal. Each cell
 * has a mask with one bit per direction, and a passage is a pair of opposite bits in two
 * neighbouring cells. A shape is given by its highest vertex and level index, so shapeOf(2, 1) has
 * 3 vertices and 2 levels. The last test puts faults into a sound maze to show that isPerfectMaze,
 * on which other checks rest, notices them.
 */
#include "maze/passage_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/maze_checks.h"

namespace orbiline {
namespace {

TEST(Direction, OppositeTurnsHalfWayRound) {
  EXPECT_EQ(opposite(Outward), Inward);
  EXPECT_EQ(opposite(Clockwise), Counterclockwise);
  EXPECT_EQ(opposite(Inward), Outward);
  EXPECT_EQ(opposite(Counterclockwise), Clockwise);
}

TEST(WrapVertex, UndoesOneStepAcrossTheSeamOnly) {
  struct Case {
    int maxVertex, vertex, expected;
  };
  // With maxVertex 2 the vertices are 0 to 2, so 3 wraps to 0 and -1 to 2, while values in range
  // stay as they are. The inputs go no further than one step outside the range.
  for (const Case& c : std::vector<Case>{{2, 3, 0},
                                         {2, -1, 2},
                                         {2, 0, 0},
                                         {2, 2, 2},
                                         {60, 61, 0},
                                         {60, -1, 60},
                                         {60, 60, 60},
                                         {60, 30, 30},
                                         {3, 4, 0}}) {
    EXPECT_EQ(wrapVertex(shapeOf(c.maxVertex, 1), c.vertex), c.expected)
        << "maxVertex " << c.maxVertex << ", vertex " << c.vertex;
  }
}

TEST(Neighbour, StepsLevelsWithoutWrapAndVerticesAcrossTheSeam) {
  struct Case {
    int maxVertex;
    Cell from;
    Direction d;
    Cell expected;
  };
  for (const Case& c : std::vector<Case>{
           {2, cellAt(1, 2), Clockwise, cellAt(1, 0)},
           {2, cellAt(0, 0), Counterclockwise, cellAt(0, 2)},
           {60, cellAt(17, 60), Clockwise, cellAt(17, 0)},
           {60, cellAt(5, 0), Counterclockwise, cellAt(5, 60)},
           {60, cellAt(5, 7), Clockwise, cellAt(5, 8)},
           {60, cellAt(5, 7), Counterclockwise, cellAt(5, 6)},
           {60, cellAt(5, 7), Outward, cellAt(4, 7)},
           {60, cellAt(5, 7), Inward, cellAt(6, 7)},
           {60, cellAt(5, 60), Inward, cellAt(6, 60)},
           // Inward out of the goal cell leads into the centre, one level past the maze.
           {60, cellAt(17, 30), Inward, cellAt(18, 30)},
       }) {
    // All cases share maxLevel 17, so the last one steps to level 18, which lies outside the
    // shape: the level is neither wrapped nor held back.
    EXPECT_EQ(neighbour(shapeOf(c.maxVertex, 17), c.from, c.d), c.expected)
        << "from (" << c.from.level << ", " << c.from.vertex << ") toward " << c.d;
  }
  // Every step comes back with its opposite, the seam included.
  const MazeShape shape = shapeOf(4, 3);
  // The outermost and innermost levels are left out so that a step in any direction stays within
  // levels 0 to 3. Vertices need no such margin because they wrap.
  for (int l = 1; l < shape.maxLevel; ++l) {
    for (int v = 0; v <= shape.maxVertex; ++v) {
      for (int d = 0; d < 4; ++d) {
        const auto dir = static_cast<Direction>(d);
        EXPECT_EQ(neighbour(shape, neighbour(shape, cellAt(l, v), dir), opposite(dir)),
                  cellAt(l, v));
      }
    }
  }
}

TEST(PassageGrid, ClearGridZeroesExactlyTheShapesBlock) {
  PassageGrid grid;
  // A nonzero fill makes cells that clearGrid leaves alone differ from those it clears.
  for (auto& row : grid.masks) row.fill(0x5);
  clearGrid(shapeOf(2, 1), grid);
  for (int l = 0; l < kGridLevels; ++l) {
    for (int v = 0; v < kGridVertices; ++v) {
      // Both limits are inclusive: shapeOf(2, 1) clears levels 0 and 1 at vertices 0 to 2, six
      // cells in all.
      EXPECT_EQ(grid.masks[l][v], (l <= 1 && v <= 2) ? 0 : 0x5) << l << ", " << v;
    }
  }
  clearGrid(shapeOf(60, 17), grid);
  for (int l = 0; l < kGridLevels; ++l) {
    for (int v = 0; v < kGridVertices; ++v) {
      EXPECT_EQ(grid.masks[l][v], (l <= 17 && v <= 60) ? 0 : 0x5) << l << ", " << v;
    }
  }
}

TEST(PassageGrid, CarveOpensBothSidesAndReturnsTheNeighbour) {
  const MazeShape shape = shapeOf(2, 1);
  PassageGrid grid;
  EXPECT_FALSE(isReached(grid, cellAt(0, 0)));
  EXPECT_EQ(carvePassage(shape, grid, cellAt(0, 0), Clockwise), cellAt(0, 1));
  EXPECT_EQ(carvePassage(shape, grid, cellAt(0, 1), Clockwise), cellAt(0, 2));
  EXPECT_EQ(carvePassage(shape, grid, cellAt(0, 0), Inward), cellAt(1, 0));
  EXPECT_EQ(carvePassage(shape, grid, cellAt(1, 0), Clockwise), cellAt(1, 1));
  // Across the seam: the Clockwise bit of the last vertex pairs with the
  // Counterclockwise bit of vertex 0.
  EXPECT_EQ(carvePassage(shape, grid, cellAt(1, 0), Counterclockwise), cellAt(1, 2));

  // The bits are 1 Outward, 2 Clockwise, 4 Inward and 8 Counterclockwise. Cell (0, 0) was carved
  // Clockwise and Inward, giving 2 | 4; cell (1, 0) has its Outward side from that second passage,
  // plus Clockwise and, over the seam, Counterclockwise, giving 1 | 2 | 8.
  const std::int16_t expected[2][3] = {{2 | 4, 8 | 2, 8}, {1 | 2 | 8, 8, 2}};
  for (int l = 0; l < 2; ++l) {
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(grid.masks[l][v], expected[l][v]) << l << ", " << v;
      EXPECT_TRUE(isReached(grid, cellAt(l, v)));
    }
  }
  EXPECT_TRUE(isOpen(grid, cellAt(1, 2), Clockwise));
  EXPECT_TRUE(isOpen(grid, cellAt(1, 0), Counterclockwise));
  // Cells (0, 2) and (1, 2) are neighbours that were both reached, but by different passages, so
  // the wall between them must still be closed from either side.
  EXPECT_FALSE(isOpen(grid, cellAt(1, 2), Outward));
  EXPECT_FALSE(isOpen(grid, cellAt(0, 2), Inward));
  // Five passages join the six cells without a loop; the false says that the goal has not been
  // opened.
  expectPerfectMaze(shape, grid, false);
}

TEST(PassageGrid, OpenGoalOpensOnlyTheGoalCellTowardTheCentre) {
  struct Case {
    int maxVertex, maxLevel;
    Cell goal;
  };
  // Odd and even vertex counts: 3 vertices, 4 vertices, 61 vertices.
  for (const Case& c :
       std::vector<Case>{{2, 1, cellAt(1, 1)}, {3, 5, cellAt(5, 1)}, {60, 17, cellAt(17, 30)}}) {
    const MazeShape shape = shapeOf(c.maxVertex, c.maxLevel);
    PassageGrid grid;
    // A bit set beforehand shows that openGoal adds the Inward bit, giving 2 | 4, and does not
    // overwrite the mask.
    grid.at(c.goal) = 2;
    openGoal(shape, grid);
    for (int l = 0; l < kGridLevels; ++l) {
      for (int v = 0; v < kGridVertices; ++v) {
        EXPECT_EQ(grid.masks[l][v], cellAt(l, v) == c.goal ? 2 | 4 : 0) << l << ", " << v;
      }
    }
  }
}

// The invariant checker itself: a hand-carved perfect maze passes, and each
// kind of fault, put into it, is caught.
TEST(PerfectMazeCheck, CatchesEveryBrokenInvariant) {
  const MazeShape shape = shapeOf(2, 1);
  PassageGrid perfect;
  // The five passages form a chain through all six cells: (1, 1), (1, 0), (0, 0), (0, 1), (0, 2),
  // (1, 2). Both ends lie on level 1, and the faults below are chosen to fit this layout, so a
  // change here can make them mean something else.
  carvePassage(shape, perfect, cellAt(0, 0), Clockwise);
  carvePassage(shape, perfect, cellAt(0, 1), Clockwise);
  carvePassage(shape, perfect, cellAt(0, 0), Inward);
  carvePassage(shape, perfect, cellAt(1, 0), Clockwise);
  carvePassage(shape, perfect, cellAt(0, 2), Inward);
  ASSERT_TRUE(isPerfectMaze(shape, perfect, false));
  PassageGrid opened = perfect;
  openGoal(shape, opened);
  ASSERT_TRUE(isPerfectMaze(shape, opened, true));
  // Old masks outside the block are not part of the maze.
  PassageGrid leftovers = perfect;
  leftovers.masks[1][3] = 0xF;
  leftovers.masks[2][0] = 0x1;
  EXPECT_TRUE(isPerfectMaze(shape, leftovers, false));

  // One way to spoil the maze. goalOpened is what the checker is told to expect, so a fault can
  // also lie in a mismatch between it and an otherwise sound grid.
  struct Fault {
    std::string name;
    bool goalOpened;
    std::function<void(PassageGrid&)> apply;
  };
  const std::vector<Fault> faults = {
      {"one-sided passage", false, [](PassageGrid& g) { g.masks[1][1] |= kPassageBit[Clockwise]; }},
      {"one-sided passage across the seam", false,
       [](PassageGrid& g) { g.masks[1][2] |= kPassageBit[Clockwise]; }},
      {"one side of a passage lost", false,
       [](PassageGrid& g) { g.masks[1][2] &= ~kPassageBit[Outward]; }},
      {"a loop", false, [&](PassageGrid& g) { carvePassage(shape, g, cellAt(0, 1), Inward); }},
      {"a loop across the seam", false,
       [&](PassageGrid& g) { carvePassage(shape, g, cellAt(0, 2), Clockwise); }},
      {"a loop and a cut-off cell", false,
       [&](PassageGrid& g) {
         // Both sides of the passage are closed, so this is not caught as a one-sided passage. The
         // new one closes the loop (0, 0), (0, 1), (1, 1), (1, 0) while (1, 2) is cut off. The
         // number of passages stays at five, so a checker that merely counted them would miss it.
         g.masks[0][2] &= ~kPassageBit[Inward];
         g.masks[1][2] &= ~kPassageBit[Outward];
         carvePassage(shape, g, cellAt(0, 1), Inward);
       }},
      {"an unreached cell", false,
       [](PassageGrid& g) {
         // The partner's bit goes too, which leaves (1, 2) with an empty mask and the other five
         // cells still properly joined.
         g.masks[0][2] &= ~kPassageBit[Inward];
         g.masks[1][2] = 0;
       }},
      {"outer boundary open", false, [](PassageGrid& g) { g.masks[0][1] |= kPassageBit[Outward]; }},
      {"innermost level open", false, [](PassageGrid& g) { g.masks[1][2] |= kPassageBit[Inward]; }},
      {"goal open but not opened", false, [&](PassageGrid& g) { openGoal(shape, g); }},
      {"goal not opened", true, [](PassageGrid&) {}},
      {"stray high bit", false, [](PassageGrid& g) { g.masks[0][0] |= 0x10; }},
  };
  for (const Fault& f : faults) {
    // A fresh copy for every fault, so that one fault cannot hide whether the next is caught.
    PassageGrid broken = perfect;
    f.apply(broken);
    EXPECT_FALSE(isPerfectMaze(shape, broken, f.goalOpened)) << f.name;
  }
}

}  // namespace
}  // namespace orbiline

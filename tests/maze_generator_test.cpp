#include "maze/maze_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/random_source.h"
#include "platform/virtual_pc.h"
#include "support/maze_checks.h"

namespace orbiline {
namespace {

int passagesNeeded(const MazeShape& shape) {
  return (shape.maxVertex + 1) * (shape.maxLevel + 1) - 1;
}

std::string rightTrimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// One PC on the headless host, with no time limit, on the graphics screen.
struct Pc {
  explicit Pc(RandomSource* random = nullptr) : host(unlimited()), pc(host, random) {
    pc.screen.enterGraphicsMode();
  }
  static HeadlessHost::Options unlimited() {
    HeadlessHost::Options options;
    options.limitSeconds = 1e12;
    return options;
  }
  void generate(const MazeShape& shape, PassageGrid& grid) {
    generateMaze(shape, grid, pc.numbers, pc.screen);
  }
  HeadlessHost host;
  VirtualPc pc;
};

// One carve as the grid shows it: the cell carved from and the direction.
struct Carve {
  Cell from;
  Direction d;
};

// What one carve changed in the grid, as text: the cells whose masks gained
// bits, in grid order, with the bits gained (and any lost).
std::string changes(const MazeShape& shape, const PassageGrid& before, const PassageGrid& after) {
  std::ostringstream out;
  for (int l = 0; l <= shape.maxLevel; ++l) {
    for (int v = 0; v <= shape.maxVertex; ++v) {
      const int was = before.masks[l][v];
      const int now = after.masks[l][v];
      if (was == now) continue;
      out << "(" << l << "," << v << ")+" << (now & ~was);
      if ((was & ~now) != 0) out << "-" << (was & ~now);
      out << " ";
    }
  }
  return out.str();
}

std::string changesOf(const MazeShape& shape, const PassageGrid& before, Carve carve) {
  PassageGrid after = before;
  after.at(carve.from) |= kPassageBit[carve.d];
  after.at(neighbour(shape, carve.from, carve.d)) |= kPassageBit[opposite(carve.d)];
  return changes(shape, before, after);
}

// A generation on scripted fractions, with the grid and row 25 as they stood
// at every draw.  Draw i (from 0) of a pick comes after i - 2 carves, so two
// neighbouring snapshots from draw 2 on show one carve each.
struct Recording {
  MazeShape shape;
  std::vector<PassageGrid> grids;
  std::vector<std::string> row25;
  PassageGrid grid;
  std::uint64_t draws = 0;
  std::size_t overruns = 0;
  std::string row1, row2, finalRow25;
  int cursorRow = 0, cursorColumn = 0;

  // What carve i changed.
  std::string carve(std::size_t i) const {
    const std::size_t at = i + 2;
    if (at >= grids.size()) return "no carve " + std::to_string(i);
    return changes(shape, grids[at], at + 1 < grids.size() ? grids[at + 1] : grid);
  }
  std::string expected(std::size_t i, Carve c) const {
    if (i + 2 >= grids.size()) return "carve " + std::to_string(i);
    return changesOf(shape, grids[i + 2], c);
  }
};

Recording record(const MazeShape& shape, std::vector<float> fractions,
                 std::unique_ptr<PassageGrid> grid = nullptr) {
  ScriptedRandom random(std::move(fractions));
  Pc pc(&random);
  if (!grid) grid = std::make_unique<PassageGrid>();
  Recording r;
  r.shape = shape;
  random.onDraw = [&] {
    r.grids.push_back(*grid);
    r.row25.push_back(rightTrimmed(pc.pc.screen.textRow(25)));
  };
  pc.generate(shape, *grid);
  r.grid = *grid;
  r.draws = random.draws();
  r.overruns = random.overruns();
  r.row1 = rightTrimmed(pc.pc.screen.textRow(1));
  r.row2 = rightTrimmed(pc.pc.screen.textRow(2));
  r.finalRow25 = rightTrimmed(pc.pc.screen.textRow(25));
  r.cursorRow = pc.pc.screen.cursorRow();
  r.cursorColumn = pc.pc.screen.cursorColumn();
  return r;
}

// Every shape of the menu modes (3-61 vertices, 2-18 levels), which holds
// every shape of the random show (4-61 by 4-18) too; one vertex count per
// test, so the shapes spread over parallel test runs.
class EveryShape : public ::testing::TestWithParam<int> {};

TEST_P(EveryShape, GivesAPerfectMazeFromTwoDrawsAndOnePerPassage) {
  const int maxVertex = GetParam();
  SeededRandom random;
  Pc pc(&random);
  PassageGrid grid;
  for (int seed : {1, 29, 58}) {
    random.seed(seed);
    for (int maxLevel = 1; maxLevel <= 17; ++maxLevel) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", maxVertex " + std::to_string(maxVertex) +
                   ", maxLevel " + std::to_string(maxLevel));
      const MazeShape shape = shapeOf(maxVertex, maxLevel);
      const std::uint64_t drawsBefore = random.draws();
      pc.generate(shape, grid);
      ASSERT_EQ(random.draws() - drawsBefore,
                static_cast<std::uint64_t>(passagesNeeded(shape) + 2));
      // The random show leaves the goal closed; the menu modes open it.
      ASSERT_TRUE(isPerfectMaze(shape, grid, false));
      openGoal(shape, grid);
      ASSERT_TRUE(isPerfectMaze(shape, grid, true));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MazeGenerator, EveryShape, ::testing::Range(2, 61),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "maxVertex" + std::to_string(info.param);
                         });

TEST(MazeGenerator, FirstCellTakesTheVertexFirstScaledByTheHighestIndices) {
  struct Case {
    const char* name;
    int maxVertex, maxLevel;
    float r1, r2;
    Carve first;  // with the first candidate picked
  };
  const std::vector<Case> cases = {
      // Counts instead of highest indices would give (9, 60); level first (16, 30).
      {"largest", 60, 17, 0.999f, 0.5f, {cellAt(8, 59), Outward}},
      {"largest, highest draws",
       60,
       17,
       SeededRandom::kLargest,
       SeededRandom::kLargest,
       {cellAt(16, 59), Outward}},
      {"largest, lowest draws", 60, 17, 0.0f, 0.0f, {cellAt(0, 0), Clockwise}},
      {"smallest, highest draws",
       2,
       1,
       SeededRandom::kLargest,
       SeededRandom::kLargest,
       {cellAt(0, 1), Clockwise}},
      {"smallest, vertex 0", 2, 1, 0.25f, 0.9f, {cellAt(0, 0), Clockwise}},
      // Products that single precision rounds up to the next integer: 0.7f * 10
      // is 7, though the exact product is below 7; likewise 5 for the level.
      {"single-precision products",
       10,
       6,
       0.7f,
       13981013.0f / 16777216.0f,
       {cellAt(5, 7), Outward}},
      {"4 vertices, highest draws",
       3,
       3,
       SeededRandom::kLargest,
       SeededRandom::kLargest,
       {cellAt(2, 2), Outward}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recording r = record(shapeOf(c.maxVertex, c.maxLevel), {c.r1, c.r2});
    EXPECT_EQ(r.carve(0), r.expected(0, c.first));
    expectPerfectMaze(r.shape, r.grid, false);
  }
}

TEST(MazeGenerator, CandidatesInRowOrderWithTheSeamLast) {
  // Each case reaches a cell through `prefix` (the first cell's two draws and
  // the picks before), then picks every position of its candidate list in turn.
  struct Case {
    const char* name;
    int maxVertex, maxLevel;
    std::vector<float> prefix;
    Cell at;
    std::vector<Direction> candidates;
  };
  const std::vector<Case> cases = {
      {"inner cell, empty grid",
       3,
       2,
       {0.4f, 0.5f},
       cellAt(1, 1),
       {Outward, Clockwise, Inward, Counterclockwise}},
      {"vertex 0: across the seam last",
       3,
       2,
       {0.0f, 0.5f},
       cellAt(1, 0),
       {Outward, Clockwise, Inward, Counterclockwise}},
      {"outermost level", 3, 2, {0.4f, 0.0f}, cellAt(0, 1), {Clockwise, Inward, Counterclockwise}},
      // From (1, 2) Clockwise to the last vertex, where (1, 2) is reached.
      {"last vertex: across the seam last",
       3,
       2,
       {0.7f, 0.5f, 0.3f},
       cellAt(1, 3),
       {Outward, Inward, Clockwise}},
      // From (1, 1) Inward to the innermost level, where (1, 1) is reached.
      {"innermost level", 3, 2, {0.4f, 0.5f, 0.6f}, cellAt(2, 1), {Clockwise, Counterclockwise}},
      // From (1, 0) across the seam to (1, 3): no way back across it.
      {"last vertex, vertex 0 reached",
       3,
       2,
       {0.0f, 0.5f, 0.9f},
       cellAt(1, 3),
       {Outward, Inward, Counterclockwise}},
      // From (1, 2) to (1, 3) and across the seam to (1, 0).
      {"vertex 0, last vertex reached",
       3,
       2,
       {0.7f, 0.5f, 0.3f, 0.9f},
       cellAt(1, 0),
       {Outward, Clockwise, Inward}},
  };
  for (const Case& c : cases) {
    const int k = static_cast<int>(c.candidates.size());
    for (int position = 1; position <= k; ++position) {
      SCOPED_TRACE(std::string(c.name) + ", position " + std::to_string(position) + " of " +
                   std::to_string(k));
      std::vector<float> draws = c.prefix;
      draws.push_back((static_cast<float>(position) - 0.5f) / static_cast<float>(k));
      const Recording r = record(shapeOf(c.maxVertex, c.maxLevel), draws);
      const std::size_t pick = c.prefix.size() - 2;
      EXPECT_EQ(r.carve(pick), r.expected(pick, {c.at, c.candidates[position - 1]}));
      expectPerfectMaze(r.shape, r.grid, false);
    }
  }
}

TEST(MazeGenerator, StuckWalkScansOnWithoutDrawing) {
  // Whole walks on 4 vertices by 2 levels, traced by hand: every pick and
  // every carve, so a scan that drew a number or went elsewhere shows.
  struct Case {
    const char* name;
    std::vector<float> draws;
    std::vector<Carve> carves;
  };
  const std::vector<Case> cases = {
      {"stuck on the last cell: the scan goes on from (0, 0)",
       {0.0f, 0.0f, 0.5f, 0.25f, 0.75f, 0.25f, 0.25f, 0.5f, 0.5f},
       {{cellAt(0, 0), Inward},
        {cellAt(1, 0), Clockwise},
        {cellAt(1, 1), Clockwise},
        {cellAt(1, 2), Outward},
        {cellAt(0, 2), Clockwise},
        {cellAt(0, 3), Inward},
        {cellAt(0, 0), Clockwise}}},
      // Stuck on (0, 1): the scan takes (1, 1) before (0, 2), both reached.
      {"the scan runs down the levels of a vertex first",
       {0.7f, 0.0f, 0.2f, 0.75f, 0.75f, 0.25f, 0.25f, 0.5f, 0.5f},
       {{cellAt(0, 2), Clockwise},
        {cellAt(0, 3), Clockwise},
        {cellAt(0, 0), Inward},
        {cellAt(1, 0), Clockwise},
        {cellAt(1, 1), Outward},
        {cellAt(1, 1), Clockwise},
        {cellAt(1, 2), Clockwise}}},
      // Stuck on (0, 2): (1, 2) is reached but has no candidate, so the scan
      // goes on to (0, 3), all without a draw.
      {"a reached cell without candidates sends the scan on",
       {0.4f, 0.0f, 0.5f, 0.25f, 0.75f, 0.25f, 0.25f, 0.5f, 0.5f},
       {{cellAt(0, 1), Inward},
        {cellAt(1, 1), Clockwise},
        {cellAt(1, 2), Clockwise},
        {cellAt(1, 3), Outward},
        {cellAt(0, 3), Counterclockwise},
        {cellAt(0, 3), Clockwise},
        {cellAt(0, 0), Inward}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recording r = record(shapeOf(3, 1), c.draws);
    EXPECT_EQ(r.draws, c.draws.size());
    EXPECT_EQ(r.overruns, 0u);
    for (std::size_t i = 0; i < c.carves.size(); ++i) {
      EXPECT_EQ(r.carve(i), r.expected(i, c.carves[i])) << "carve " << i;
    }
    expectPerfectMaze(r.shape, r.grid, false);
  }
}

TEST(MazeGenerator, StatusNoteAndCountdownOfTheSmallestShape) {
  const Recording r = record(shapeOf(2, 1), {});
  ASSERT_EQ(r.draws, 7u);
  // At the first pick the note and the full count stand; each carve rewrites
  // only the number.
  const std::vector<std::string> atPicks(r.row25.begin() + 2, r.row25.end());
  EXPECT_EQ(atPicks,
            (std::vector<std::string>{" 5 to go", " 4 to go", " 3 to go", " 2 to go", " 1 to go"}));
  EXPECT_EQ(r.finalRow25, " 0 to go");
  EXPECT_EQ(r.row1, "generating");
  EXPECT_EQ(r.row2, "the maze:");
  // No text ended its line: nothing scrolled, the cursor stays after the number.
  EXPECT_EQ(r.cursorRow, 25);
  EXPECT_EQ(r.cursorColumn, 4);
}

TEST(MazeGenerator, CountdownOfTheLargestShapeLeavesNoStaleDigit) {
  const Recording r = record(shapeOf(60, 17), {});
  ASSERT_EQ(r.draws, 1099u);
  auto rowAt = [&](int remaining) { return r.row25.at(2 + 1097 - remaining); };
  EXPECT_EQ(rowAt(1097), " 1097 to go");
  EXPECT_EQ(rowAt(1000), " 1000 to go");
  EXPECT_EQ(rowAt(999), " 999  to go");
  EXPECT_EQ(rowAt(100), " 100  to go");
  EXPECT_EQ(rowAt(99), " 99   to go");
  EXPECT_EQ(rowAt(10), " 10   to go");
  EXPECT_EQ(rowAt(9), " 9    to go");
  EXPECT_EQ(rowAt(1), " 1    to go");
  // The sign blank, 0, blanks up to column 6 and "to go" from column 7.
  EXPECT_EQ(r.finalRow25, " 0    to go");
  EXPECT_EQ(r.row1, "generating");
  EXPECT_EQ(r.row2, "the maze:");
}

TEST(MazeGenerator, SameSeedSameMaze) {
  const MazeShape largest = shapeOf(60, 17);
  auto mazeFor = [&](int seed) {
    SeededRandom random;
    random.seed(seed);
    Pc pc(&random);
    PassageGrid grid;
    pc.generate(largest, grid);
    return grid.masks;
  };
  EXPECT_EQ(mazeFor(12), mazeFor(12));
  EXPECT_NE(mazeFor(12), mazeFor(13));
}

// The walk without the countdown (what the benchmark times) carves the same
// mazes from the same numbers, and draws nothing.
TEST(MazeGenerator, WithoutTheCountdownTheSameMazesAndDraws) {
  for (const MazeShape& shape :
       {shapeOf(2, 1), shapeOf(60, 1), shapeOf(2, 17), shapeOf(60, 17), shapeOf(37, 9)}) {
    for (int seed : {0, 29, -4}) {
      SeededRandom counted, silent;
      counted.seed(seed);
      silent.seed(seed);
      Pc countedPc(&counted), silentPc(&silent);
      PassageGrid countedGrid, silentGrid;
      countedPc.generate(shape, countedGrid);
      carveMaze(shape, silentGrid, silentPc.pc.numbers, nullptr);
      EXPECT_EQ(silentGrid.masks, countedGrid.masks) << shape.maxVertex << "x" << shape.maxLevel;
      EXPECT_EQ(silent.draws(), counted.draws());
      EXPECT_EQ(silentPc.pc.screen.textRow(25), "");
      EXPECT_EQ(silentPc.pc.picture.pixels, Picture{}.pixels);
    }
  }
}

TEST(MazeGenerator, SmallMazeAfterALargeOneLeavesTheRestOfTheTableAlone) {
  const MazeShape largest = shapeOf(60, 17);
  const MazeShape smallest = shapeOf(2, 1);
  SeededRandom random;
  Pc pc(&random);
  PassageGrid grid;
  for (auto& row : grid.masks) row.fill(0xF);  // whatever an earlier run left
  random.seed(5);
  pc.generate(largest, grid);
  // The old contents do not leak into the new maze.
  SeededRandom fresh;
  fresh.seed(5);
  Pc freshPc(&fresh);
  PassageGrid freshGrid;
  freshPc.generate(largest, freshGrid);
  for (int l = 0; l < kGridLevels; ++l) {
    for (int v = 0; v < kGridVertices; ++v) {
      const bool inside = l <= largest.maxLevel && v <= largest.maxVertex;
      EXPECT_EQ(grid.masks[l][v], inside ? freshGrid.masks[l][v] : 0xF) << l << ", " << v;
    }
  }

  const PassageGrid large = grid;
  pc.generate(smallest, grid);
  freshPc.generate(smallest, freshGrid);
  expectPerfectMaze(smallest, grid, false);
  for (int l = 0; l < kGridLevels; ++l) {
    for (int v = 0; v < kGridVertices; ++v) {
      if (l <= 1 && v <= 2) {
        EXPECT_EQ(grid.masks[l][v], freshGrid.masks[l][v]) << l << ", " << v;
      } else {
        EXPECT_EQ(grid.masks[l][v], large.masks[l][v]) << l << ", " << v;
      }
    }
  }
}

}  // namespace
}  // namespace orbiline

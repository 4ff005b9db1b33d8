#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/finale_animation.h"
#include "support/drawing_rig.h"
#include "support/golden.h"
#include "support/maze_checks.h"

namespace orbiline {
namespace {

// Everything that shows while runFinale works, frame by frame: the palette
// order tells the two flashes and the mosaic apart.
struct FinaleRecording final : RunWatch {
  enum Phase { Before, FirstFlash, SecondFlash, Mosaic };

  explicit FinaleRecording(HeadlessHost& host) { host.watch(*this); }
  void frameShown(const Picture& picture, std::int64_t) override { record(picture); }

  void record(const Picture& picture) {
    if (phase == Before && picture.palette == 0) phase = FirstFlash;
    if (phase == FirstFlash && picture.palette == 1) phase = SecondFlash;
    if (phase == SecondFlash && picture.palette == 0) phase = Mosaic;
    if (phase == FirstFlash || phase == SecondFlash) {
      const int colour = phase == FirstFlash ? 1 : 2;
      const PixelSet painted = pixelsOfColour(picture, colour);
      if (phase == FirstFlash && firstFlash.none()) firstFrameOfFlood = painted;
      PixelSet& seen = phase == FirstFlash ? firstFlash : secondFlash;
      seen |= painted;
      std::vector<std::size_t>& counts = phase == FirstFlash ? firstCounts : secondCounts;
      counts.push_back(painted.count());
      // No other colour than walls, black and the flash colour shows.
      others |= ~(painted | pixelsOfColour(picture, 0) | pixelsOfColour(picture, 3));
    }
  }

  Phase phase = Before;
  PixelSet firstFlash, secondFlash, others;
  PixelSet firstFrameOfFlood;  // the first picture that shows any of it
  std::vector<std::size_t> firstCounts, secondCounts;
};

// How many frames showed more of the flood than the one before.
int growingFrames(const std::vector<std::size_t>& counts) {
  int growing = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) growing += counts[i] > counts[i - 1];
  return growing;
}

struct FlashCase {
  int maxVertex, maxLevel;
  unsigned seed;  // 0: the hand-carved smallest maze
  bool goalOpen;
};

std::ostream& operator<<(std::ostream& out, const FlashCase& c) {
  return out << (c.maxVertex + 1) << " vertices, " << (c.maxLevel + 1) << " levels, seed " << c.seed
             << (c.goalOpen ? ", goal open" : ", goal closed");
}

class FinaleFlash : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FinaleFlash, FloodsEveryCorridorAndNothingOutside) {
  const FlashCase& c = GetParam();
  auto d = DrawingRig::make(c.maxVertex, c.maxLevel);
  if (c.seed == 0) {
    carveThreeByTwo(*d);
  } else {
    carveSpanningTree(*d, c.seed);
  }
  if (c.goalOpen) openGoal(d->shape, d->grid);
  ASSERT_TRUE(isPerfectMaze(d->shape, d->grid, c.goalOpen));
  d->renderer.drawNewMaze();
  const Picture maze = d->pc.picture;
  const PixelSet walls = pixelsOfColour(maze, 3);

  const Cell goal = d->goal();
  const PixelSet corridors = reach(maze, d->centreX(goal), d->centreY(goal), 3);
  EXPECT_TRUE(noPixels(corridors & reach(maze, 0, 0, 3)));

  // Every cell of the maze is joined to the goal's corridor: whatever of its
  // inside is not wall gets flooded.
  CellOutliner outliner(*d);
  PixelSet insides;
  for (int l = 0; l <= c.maxLevel; ++l) {
    for (int v = 0; v <= c.maxVertex; ++v) {
      const CellPixels cell = outliner(cellAt(l, v));
      insides |= cell.inside & ~walls;
      EXPECT_TRUE(noPixels(cell.inside & ~walls & ~corridors)) << "cell (" << l << ", " << v << ")";
    }
  }
  // Most of the corridor lies inside cells rather than on open sides.
  EXPECT_GT(insides.count(), corridors.count() * 3 / 4) << corridors.count();

  // The wedge triangle, between the goal's inner side and the wedge lines.
  const int ring = c.maxLevel + 1;
  const int tx =
      (159 + d->corners.cornerX[ring][goal.vertex] + d->corners.cornerX[ring][goal.vertex + 1]) / 3;
  const int ty =
      (99 + d->corners.cornerY[ring][goal.vertex] + d->corners.cornerY[ring][goal.vertex + 1]) / 3;
  ASSERT_NE(maze.at(tx, ty), 3);
  EXPECT_EQ(contains(corridors, tx, ty), c.goalOpen);
  // The rest of the central polygon stays black either way.
  ASSERT_NE(maze.at(159, 95), 3);
  EXPECT_FALSE(contains(corridors, 159, 95));

  d->pc.keys.push("x");
  FinaleRecording recording(d->host);
  runFinale(d->renderer);

  EXPECT_EQ(recording.phase, FinaleRecording::Mosaic);
  EXPECT_TRUE(samePixelSets(recording.firstFlash, corridors));
  EXPECT_TRUE(samePixelSets(recording.secondFlash, corridors));
  EXPECT_TRUE(noPixels(recording.others));
  // The flood starts in the goal cell: the first frame that shows it holds
  // the goal's centre, or only the start of the fill's first span, the row
  // through that centre, caught before the span reached it.
  const int gx = d->centreX(goal), gy = d->centreY(goal);
  bool onStartRow = true;
  for (int i = 0; i < kPixels; ++i) {
    if (recording.firstFrameOfFlood[i]) onStartRow = onStartRow && i / kScreenWidth == gy;
  }
  EXPECT_TRUE(contains(recording.firstFrameOfFlood, gx, gy) || onStartRow);
  EXPECT_LT(recording.firstFrameOfFlood.count(), corridors.count() / 2);
  // The flood visibly spreads, and is wiped again before the next palette.
  EXPECT_GE(growingFrames(recording.firstCounts), 3);
  EXPECT_GE(growingFrames(recording.secondCounts), 3);
  EXPECT_EQ(d->pc.picture.palette, 0);
  EXPECT_EQ(d->pc.picture.background, 0);
  // A key pressed meanwhile is left for the caller.
  EXPECT_EQ(d->pc.keys.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Mazes, FinaleFlash,
                         ::testing::Values(FlashCase{2, 1, 0, true}, FlashCase{2, 1, 0, false},
                                           FlashCase{11, 4, 7, true}, FlashCase{30, 9, 11, false},
                                           FlashCase{60, 17, 3, true},
                                           FlashCase{60, 17, 5, false}));

// Cell (i, j) gets (i * (maxVertex + 1) + maxVertex - j) mod 4: each level
// counterclockwise from the cell left of the top, the count running on.
TEST(FinaleMosaic, PaintsEveryCellInTurnWithTheFourColours) {
  struct Case {
    int maxVertex, maxLevel;
  };
  for (const Case c : {Case{2, 1}, Case{3, 2}, Case{7, 3}, Case{8, 2}}) {
    SCOPED_TRACE(::testing::Message() << "maxVertex " << c.maxVertex);
    auto d = DrawingRig::make(c.maxVertex, c.maxLevel);
    carveSpanningTree(*d, 1);
    d->renderer.drawNewMaze();
    runFinale(d->renderer);
    EXPECT_EQ(d->pc.picture.palette, 0);
    for (int i = 0; i <= c.maxLevel; ++i) {
      for (int j = 0; j <= c.maxVertex; ++j) {
        const Cell cell = cellAt(i, j);
        const int colour = (i * (c.maxVertex + 1) + c.maxVertex - j) % 4;
        EXPECT_EQ(d->pc.picture.at(d->centreX(cell), d->centreY(cell)), colour)
            << "cell (" << i << ", " << j << ")";
      }
    }
  }
}

TEST(FinaleMosaic, SmallestMazeShowsItsSequenceAndMatchesItsPicture) {
  auto d = DrawingRig::make(2, 1);
  carveThreeByTwo(*d);
  openGoal(d->shape, d->grid);
  d->renderer.drawNewMaze();
  runFinale(d->renderer);

  const int expected[2][3] = {{2, 1, 0}, {1, 0, 3}};  // [level][vertex]
  for (int l = 0; l < 2; ++l) {
    for (int v = 0; v < 3; ++v) {
      const Cell cell = cellAt(l, v);
      EXPECT_EQ(d->pc.picture.at(d->centreX(cell), d->centreY(cell)), expected[l][v])
          << l << "," << v;
    }
  }
  // The open sides are closed by the outlines: the full grid shows.
  EXPECT_EQ(d->pc.picture.at(268, 138), 3);
  EXPECT_TRUE(matchesGolden(d->pc.picture, "finale_3x2"));
}

// In the random show the finale is what draws the maze, on a screen the
// caller has just cleared in palette 0.
TEST(FinaleMosaic, DrawsTheMazeItselfOnAClearedScreen) {
  auto d = DrawingRig::make(11, 4);
  carveSpanningTree(*d, 2);
  d->pc.screen.enterGraphicsMode();
  d->pc.screen.setColours(0, 0);
  d->pc.screen.clearScreen();
  runFinale(d->renderer);
  EXPECT_EQ(d->pc.picture.palette, 0);
  EXPECT_TRUE(matchesGolden(d->pc.picture, "finale_12x5"));
}

}  // namespace
}  // namespace orbiline

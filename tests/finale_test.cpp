#include "render/finale_animation.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "hosts/headless_host.h"
#include "platform/virtual_pc.h"
#include "support/golden.h"

namespace orbiline {
namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;
using PixelSet = std::bitset<kPixels>;

Cell cellAt(int level, int vertex) {
  return Cell{static_cast<std::int16_t>(level), static_cast<std::int16_t>(vertex)};
}

struct Drawing {
  Drawing(int maxVertex, int maxLevel) {
    shape = MazeShape{static_cast<std::int16_t>(maxVertex), static_cast<std::int16_t>(maxLevel),
                      static_cast<std::int16_t>(maxVertex / 2)};
    computeCornerTables(shape, angles, corners);
  }

  Cell goal() const { return cellAt(shape.maxLevel, shape.goalVertex); }

  HeadlessHost host;
  VirtualPc pc{host};
  MazeShape shape;
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  Cell current;
  MazeRenderer renderer{pc.screen, shape, grid, corners, current};
};

// A perfect maze by a seeded depth-first walk, so the tests need no
// generator.
void carveSpanningTree(Drawing& d, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<bool>> visited(d.shape.maxLevel + 1,
                                         std::vector<bool>(d.shape.maxVertex + 1, false));
  std::vector<Cell> trail{cellAt(0, 0)};
  visited[0][0] = true;
  while (!trail.empty()) {
    const Cell here = trail.back();
    std::vector<Direction> open;
    for (Direction dir : {Outward, Clockwise, Inward, Counterclockwise}) {
      const int level = here.level + kLevelStep[dir];
      if (level < 0 || level > d.shape.maxLevel) continue;
      const Cell next = neighbour(d.shape, here, dir);
      if (!visited[next.level][next.vertex]) open.push_back(dir);
    }
    if (open.empty()) {
      trail.pop_back();
      continue;
    }
    const Cell next = carvePassage(d.shape, d.grid, here, open[random() % open.size()]);
    visited[next.level][next.vertex] = true;
    trail.push_back(next);
  }
}

// The smallest maze, carved by hand (as in the drawing tests).
void carveThreeByTwo(Drawing& d) {
  carvePassage(d.shape, d.grid, cellAt(0, 0), Clockwise);
  carvePassage(d.shape, d.grid, cellAt(0, 1), Clockwise);
  carvePassage(d.shape, d.grid, cellAt(0, 1), Inward);
  carvePassage(d.shape, d.grid, cellAt(1, 1), Clockwise);
  carvePassage(d.shape, d.grid, cellAt(1, 2), Clockwise);
}

PixelSet reach(const Picture& picture, int x, int y, int border) {
  PixelSet seen;
  if (picture.at(x, y) == border) return seen;
  std::vector<std::pair<int, int>> pending{{x, y}};
  seen.set(y * kScreenWidth + x);
  while (!pending.empty()) {
    auto [px, py] = pending.back();
    pending.pop_back();
    const std::pair<int, int> next[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (auto [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
      const int i = ny * kScreenWidth + nx;
      if (seen[i] || picture.at(nx, ny) == border) continue;
      seen.set(i);
      pending.push_back({nx, ny});
    }
  }
  return seen;
}

PixelSet pixelsOfColour(const Picture& picture, int colour) {
  PixelSet set;
  for (int i = 0; i < kPixels; ++i) set[i] = picture.pixels[i] == colour;
  return set;
}

// Everything that shows while runFinale works, frame by frame: the palette
// order tells the two flashes and the mosaic apart.
struct FinaleRecording {
  enum Phase { Before, FirstFlash, SecondFlash, Mosaic };

  explicit FinaleRecording(HeadlessHost& host) {
    host.onFrame = [this](const Picture& picture, std::int64_t) { record(picture); };
  }

  void record(const Picture& picture) {
    if (phase == Before && picture.palette == 0) phase = FirstFlash;
    if (phase == FirstFlash && picture.palette == 1) phase = SecondFlash;
    if (phase == SecondFlash && picture.palette == 0) phase = Mosaic;
    if (phase == FirstFlash || phase == SecondFlash) {
      const int colour = phase == FirstFlash ? 1 : 2;
      const PixelSet painted = pixelsOfColour(picture, colour);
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

class FinaleFlash : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FinaleFlash, FloodsEveryCorridorAndNothingOutside) {
  const FlashCase& c = GetParam();
  auto d = std::make_unique<Drawing>(c.maxVertex, c.maxLevel);
  if (c.seed == 0) {
    carveThreeByTwo(*d);
  } else {
    carveSpanningTree(*d, c.seed);
  }
  if (c.goalOpen) openGoal(d->shape, d->grid);
  d->renderer.drawNewMaze();
  const Picture maze = d->pc.picture;

  const Cell goal = d->goal();
  const PixelSet corridors =
      reach(maze, cellCentreX(d->corners, goal), cellCentreY(d->corners, goal), 3);
  const PixelSet outside = reach(maze, 0, 0, 3);
  EXPECT_EQ(corridors & outside, PixelSet());

  // Every cell of the maze is joined to the goal's corridor: its centre, or
  // where that is on a wall some pixel next to it, is flooded.
  for (int l = 0; l <= c.maxLevel; ++l) {
    for (int v = 0; v <= c.maxVertex; ++v) {
      const Cell cell = cellAt(l, v);
      const int x = cellCentreX(d->corners, cell), y = cellCentreY(d->corners, cell);
      bool flooded = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) flooded |= corridors[(y + dy) * kScreenWidth + x + dx];
      }
      EXPECT_TRUE(flooded) << "cell (" << l << ", " << v << ")";
    }
  }

  // The wedge triangle, between the goal's inner side and the wedge lines.
  const int ring = c.maxLevel + 1;
  const int tx = (159 + d->corners.cornerX[ring][goal.vertex] +
                  d->corners.cornerX[ring][goal.vertex + 1]) / 3;
  const int ty = (99 + d->corners.cornerY[ring][goal.vertex] +
                  d->corners.cornerY[ring][goal.vertex + 1]) / 3;
  ASSERT_NE(maze.at(tx, ty), 3);
  EXPECT_EQ(corridors[ty * kScreenWidth + tx], c.goalOpen);
  // The rest of the central polygon stays black either way.
  ASSERT_NE(maze.at(159, 95), 3);
  EXPECT_FALSE(corridors[95 * kScreenWidth + 159]);

  d->pc.keys.push("x");
  FinaleRecording recording(d->host);
  runFinale(d->renderer);

  EXPECT_EQ(recording.phase, FinaleRecording::Mosaic);
  EXPECT_EQ(recording.firstFlash, corridors);
  EXPECT_EQ(recording.secondFlash, corridors);
  EXPECT_EQ(recording.others, PixelSet());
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
    auto d = std::make_unique<Drawing>(c.maxVertex, c.maxLevel);
    carveSpanningTree(*d, 1);
    d->renderer.drawNewMaze();
    runFinale(d->renderer);
    EXPECT_EQ(d->pc.picture.palette, 0);
    for (int i = 0; i <= c.maxLevel; ++i) {
      for (int j = 0; j <= c.maxVertex; ++j) {
        const Cell cell = cellAt(i, j);
        const int colour = (i * (c.maxVertex + 1) + c.maxVertex - j) % 4;
        EXPECT_EQ(d->pc.picture.at(cellCentreX(d->corners, cell), cellCentreY(d->corners, cell)),
                  colour)
            << "cell (" << i << ", " << j << ")";
      }
    }
  }
}

TEST(FinaleMosaic, SmallestMazeShowsItsSequenceAndMatchesItsPicture) {
  auto d = std::make_unique<Drawing>(2, 1);
  carveThreeByTwo(*d);
  openGoal(d->shape, d->grid);
  d->renderer.drawNewMaze();
  runFinale(d->renderer);

  const int expected[2][3] = {{2, 1, 0}, {1, 0, 3}};  // [level][vertex]
  for (int l = 0; l < 2; ++l) {
    for (int v = 0; v < 3; ++v) {
      const Cell cell = cellAt(l, v);
      EXPECT_EQ(d->pc.picture.at(cellCentreX(d->corners, cell), cellCentreY(d->corners, cell)),
                expected[l][v])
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
  auto d = std::make_unique<Drawing>(11, 4);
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

/*
 * Checks the tables that place the maze's rings and cells on the screen, from exact pixels for two
 * small shapes to limits that hold over a wide range of shapes. computeCornerTables fills an
 * AngleTable and a CornerTable, and corner and centre turn the result into Point values to
 * compare. A shape is given by its highest vertex and level numbers, so shapeOf(2, 1) has three
 * vertices and two levels. The corner table then holds one more ring than levels and one more
 * column than vertices, that last column repeating column 0.
 */
#include "render/ring_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/virtual_pc.h"
#include "support/maze_checks.h"

namespace orbiline {
namespace {

struct Point {
  int x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

// GoogleTest finds this operator through Point's namespace, so a failed comparison prints
// coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

Point corner(const CornerTable& corners, int ring, int column) {
  return Point{corners.cornerX[ring][column], corners.cornerY[ring][column]};
}

Point centre(const CornerTable& corners, int level, int vertex) {
  const Cell cell{static_cast<std::int16_t>(level), static_cast<std::int16_t>(vertex)};
  return Point{cellCentreX(corners, cell), cellCentreY(corners, cell)};
}

// With four vertices the radial line of vertex 1 is horizontal (its sine
// rounds to exactly 1), so a ring's radius can be read off its x.
std::vector<int> radiiOf(int maxLevel) {
  AngleTable angles;
  CornerTable corners;
  computeCornerTables(shapeOf(3, maxLevel), angles, corners);
  std::vector<int> radii;
  // Levels count from 0, so there are maxLevel + 1 of them and maxLevel + 2 rings, the last
  // bounding the innermost level from inside. Subtracting 159, the x of the rings' top corners,
  // leaves the radius: 317 - 159 = 158 for ring 0.
  for (int r = 0; r <= maxLevel + 1; ++r) radii.push_back(corners.cornerX[r][1] - 159);
  return radii;
}

TEST(RingGeometry, ThreeVerticesTwoLevelsToTheLastPixel) {
  AngleTable angles;
  CornerTable corners;
  computeCornerTables(shapeOf(2, 1), angles, corners);

  // The fourth sum, -3.1415904, falls just below -kPi.
  EXPECT_EQ(angles.entries, 3);
  const float sine[] = {0.0000025f, 0.8660250f, -0.8660251f};
  const float cosine[] = {-1.0000000f, 0.5000008f, 0.5000006f};
  // The tolerance is just over the gap between neighbouring floats from 0.5 to 1, about 5.96e-8,
  // so a result may be off by one such step there but not by two.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(angles.sine[k], sine[k], 6e-8) << k;
    EXPECT_NEAR(angles.cosine[k], cosine[k], 6e-8) << k;
  }

  // A row is one ring, from the outside in. Its fourth point is the closing column, which must
  // equal the first although only three angles were produced.
  const Point expected[3][4] = {
      {{159, 1}, {296, 148}, {22, 148}, {159, 1}},
      {{159, 41}, {240, 129}, {78, 129}, {159, 41}},
      {{159, 80}, {185, 109}, {133, 109}, {159, 80}},
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(corner(corners, r, c), expected[r][c]) << r << "," << c;
  }

  // A centre lies halfway between the cell's outer corner and the next ring's corner one vertex
  // further on, rounded down. For level 0, vertex 0, (159, 1) and (240, 129) give 199.5 and 65,
  // hence (199, 65).
  const Point centres[2][3] = {
      {{199, 65}, {187, 138}, {90, 94}},
      {{172, 75}, {186, 119}, {118, 104}},
  };
  for (int l = 0; l < 2; ++l) {
    for (int v = 0; v < 3; ++v) EXPECT_EQ(centre(corners, l, v), centres[l][v]) << l << "," << v;
  }
}

TEST(RingGeometry, FourVerticesThreeLevels) {
  AngleTable angles;
  CornerTable corners;
  computeCornerTables(shapeOf(3, 2), angles, corners);

  // The fifth angle lands exactly on -3.1415901 and still passes the test.
  EXPECT_EQ(angles.entries, 5);
  const Point ring0[] = {{159, 1}, {317, 99}, {159, 198}, {1, 99}, {159, 1}};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(corner(corners, 0, c), ring0[c]) << c;
  // Three gaps share the 128 pixels between the radii 158 and 30, which gives 158, 115.33, 72.67
  // and 30 before rounding.
  EXPECT_EQ(radiiOf(2), (std::vector<int>{158, 115, 73, 30}));
}

TEST(RingGeometry, RadiiEndingInAHalfRoundUp) {
  EXPECT_EQ(radiiOf(14), (std::vector<int>{158, 149, 141, 132, 124, 115, 107, 98, 90, 81, 73, 64,
                                           56, 47, 39, 30}));
  for (int maxLevel = 1; maxLevel <= 17; ++maxLevel) {
    const std::vector<int> radii = radiiOf(maxLevel);
    EXPECT_EQ(radii.front(), 158) << maxLevel;
    EXPECT_EQ(radii.back(), 30) << maxLevel;
    // Strictly falling radii show that rounding merges no two rings. The tightest case is maxLevel
    // 17, with 128 / 18, about 7.1 pixels, between neighbours.
    for (std::size_t r = 1; r < radii.size(); ++r) EXPECT_LT(radii[r], radii[r - 1]) << maxLevel;
  }
}

// Every shape the menu or the random show can ask for.
TEST(RingGeometry, EveryShapeStaysOnScreenAndClosesItsRings) {
  for (int maxVertex = 2; maxVertex <= 60; ++maxVertex) {
    for (int maxLevel = 1; maxLevel <= 17; ++maxLevel) {
      SCOPED_TRACE(::testing::Message() << "maxVertex " << maxVertex << " maxLevel " << maxLevel);
      AngleTable angles;
      // NaN marks entries that were not written. The loop below can then tell that exactly the
      // first angles.entries values were filled and the rest left alone.
      angles.sine.fill(std::numeric_limits<float>::quiet_NaN());
      angles.cosine.fill(std::numeric_limits<float>::quiet_NaN());
      CornerTable corners;
      computeCornerTables(shapeOf(maxVertex, maxLevel), angles, corners);

      // Whether the extra entry appears depends on how the summed float angles round at the end of
      // a full turn: three vertices give 3 entries, four give 5.
      ASSERT_TRUE(angles.entries == maxVertex + 1 || angles.entries == maxVertex + 2)
          << angles.entries;
      ASSERT_LE(angles.entries, kGridVertices);
      for (int k = 0; k < kGridVertices; ++k) {
        EXPECT_EQ(std::isnan(angles.sine[k]), k >= angles.entries) << k;
        EXPECT_EQ(std::isnan(angles.cosine[k]), k >= angles.entries) << k;
      }

      for (int r = 0; r <= maxLevel + 1; ++r) {
        EXPECT_EQ(corners.cornerX[r][0], 159) << r;
        EXPECT_EQ(corner(corners, r, maxVertex + 1), corner(corners, r, 0)) << r;
        for (int c = 0; c <= maxVertex; ++c) {
          EXPECT_GE(corners.cornerX[r][c], 1);
          EXPECT_LE(corners.cornerX[r][c], 317);
          EXPECT_GE(corners.cornerY[r][c], 1);
          EXPECT_LE(corners.cornerY[r][c], 198);
        }
      }
      // Clockwise on the screen: the first vertex after the top lies to the
      // right of it.
      EXPECT_GT(corners.cornerX[0][1], 159);
    }
  }
}

TEST(RingGeometry, LargestShapeFillsTheWholeTableAndSmallerOnesKeepTheRest) {
  AngleTable angles;
  CornerTable corners;
  // No corner on the screen has a coordinate below 1, so a -1 that survives the call betrays an
  // unwritten slot.
  for (auto& ring : corners.cornerX) ring.fill(-1);
  for (auto& ring : corners.cornerY) ring.fill(-1);
  computeCornerTables(shapeOf(60, 17), angles, corners);
  for (int r = 0; r < kGridLevels; ++r) {
    for (int c = 0; c < kGridVertices; ++c) {
      EXPECT_NE(corners.cornerX[r][c], -1) << r << "," << c;
      EXPECT_NE(corners.cornerY[r][c], -1) << r << "," << c;
    }
    EXPECT_EQ(corner(corners, r, 61), corner(corners, r, 0)) << r;
  }

  const CornerTable large = corners;
  computeCornerTables(shapeOf(2, 1), angles, corners);
  EXPECT_EQ(corner(corners, 1, 1), (Point{240, 129}));
  for (int r = 0; r < kGridLevels; ++r) {
    for (int c = 0; c < kGridVertices; ++c) {
      // The small shape owns rings 0 to 2 and columns 0 to 3, twelve corners. Outside that block
      // the large shape's values must still stand, because the same table was used again without
      // clearing.
      if (r <= 2 && c <= 3) continue;
      EXPECT_EQ(corner(corners, r, c), corner(large, r, c)) << r << "," << c;
    }
  }
}

// The cell at vertex maxVertex takes its inner clockwise corner from the
// closing column, that is from vertex 0.
TEST(RingGeometry, CentreOfTheLastCellUsesTheClosingColumn) {
  AngleTable angles;
  CornerTable corners;
  computeCornerTables(shapeOf(5, 3), angles, corners);
  // Level 3 is the innermost here and takes its inner corner from ring 4, so the loop reaches the
  // last ring as well as the last column.
  for (int l = 0; l <= 3; ++l) {
    const Point outer = corner(corners, l, 5);
    const Point inner = corner(corners, l + 1, 0);
    EXPECT_EQ(centre(corners, l, 5),
              (Point{static_cast<int>(std::floor((outer.x + inner.x) * 0.5)),
                     static_cast<int>(std::floor((outer.y + inner.y) * 0.5))}))
        << l;
  }
}

TEST(RingGeometry, NoteCoversTheGeneratorsNote) {
  HeadlessHost host;
  VirtualPc pc(host);
  pc.screen.enterGraphicsMode();
  pc.screen.moveTextCursor(1, 1);
  pc.screen.printText("generating");
  pc.screen.moveTextCursor(2, 1);
  pc.screen.printText("the maze:");

  AngleTable angles;
  CornerTable corners;
  computeCorners(shapeOf(2, 1), angles, corners, pc.screen);

  EXPECT_EQ(pc.screen.textRow(1), "calculating");
  // The two trailing blanks cover the end of "the maze:".
  EXPECT_EQ(pc.screen.textRow(2), "corners");
  // Neither text ends its line.
  EXPECT_EQ(pc.screen.cursorRow(), 2);
  // Seven letters and two blanks fill columns 1 to 9, the exact length of the older text, which
  // leaves the cursor in column 10.
  EXPECT_EQ(pc.screen.cursorColumn(), 10);
  EXPECT_EQ(corner(corners, 2, 1), (Point{185, 109}));
}

}  // namespace
}  // namespace orbiline

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/costs.h"
#include "support/screen_rig.h"

namespace orbiline {
namespace {

using testing::ScreenRig;
using Point = std::pair<int, int>;

std::set<Point> pixelsOfColour(const Picture& picture, int colour) {
  std::set<Point> points;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture.at(x, y) == colour) points.insert({x, y});
    }
  }
  return points;
}

// ---------------------------------------------------------------------------
// Lines

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<Point> pixels;  // in drawing order
};

TEST(DrawLine, SetsExactlyThePixelsOfTheRule) {
  const std::vector<LineCase> cases = {
      {"single point", 5, 5, 5, 5, {{5, 5}}},
      {"flat", 0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"vertical up", 7, 9, 7, 6, {{7, 9}, {7, 8}, {7, 7}, {7, 6}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"shallow reversed", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {"half step", 0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {"half step reversed", 2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      {"odd length", 0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"right and up", 10, 10, 13, 9, {{10, 10}, {11, 10}, {12, 9}, {13, 9}}},
      {"left and down", 10, 10, 7, 11, {{10, 10}, {9, 10}, {8, 11}, {7, 11}}},
      {"left and up", 10, 10, 7, 9, {{10, 10}, {9, 10}, {8, 9}, {7, 9}}},
      {"right and down", 10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {"steep left and up", 10, 10, 9, 7, {{10, 10}, {10, 9}, {9, 8}, {9, 7}}},
      {"clamped left end", -5, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {"clamped off the top", 318, -10, 330, -10, {{318, 0}, {319, 0}}},
      // Clamping happens before the rule, so the slope changes.
      {"clamped changes slope", -2, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {"clamped corner", 400, 300, 318, 198, {{319, 199}, {318, 198}}},
  };
  for (const auto& c : cases) {
    ScreenRig rig;
    rig.screen.enterGraphicsMode();
    rig.screen.drawLine(c.x1, c.y1, c.x2, c.y2, 2);
    EXPECT_EQ(pixelsOfColour(rig.picture, 2), std::set<Point>(c.pixels.begin(), c.pixels.end()))
        << c.name;
    EXPECT_EQ(rig.countColour(0), kScreenWidth * kScreenHeight - static_cast<int>(c.pixels.size()))
        << c.name;
    EXPECT_EQ((Point{rig.screen.lastX(), rig.screen.lastY()}), c.pixels.back()) << c.name;
  }
}

// Every slope and length the screen holds, in all eight directions (from the
// centre) and up to the longest (from a corner), against the rule computed
// afresh for each pixel: pixel k lies floor((floor(M/2) + k*m) / M) minor
// steps from the start.
TEST(DrawLine, FollowsTheRuleOnEveryLineFromACornerAndFromTheCentre) {
  HeadlessHost::Options unlimited;
  unlimited.limitSeconds = 1e9;
  ScreenRig rig(unlimited);
  rig.screen.enterGraphicsMode();
  const Picture blank;
  int faults = 0;
  for (const Point& start : {Point{0, 0}, Point{160, 100}}) {
    const auto [x1, y1] = start;
    for (int y2 = 0; y2 < kScreenHeight && faults == 0; ++y2) {
      for (int x2 = 0; x2 < kScreenWidth && faults == 0; ++x2) {
        rig.screen.drawLine(x1, y1, x2, y2, 1);
        const int dx = x2 - x1, dy = y2 - y1;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int major = std::max(std::abs(dx), std::abs(dy));
        const int minor = std::min(std::abs(dx), std::abs(dy));
        const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        // Each pixel of the rule must be set; it is cleared again, so that
        // afterwards any pixel left over is one the rule does not have.
        for (int k = 0; k <= major && faults == 0; ++k) {
          const int steps = major == 0 ? 0 : (major / 2 + k * minor) / major;
          const int x = x1 + sx * (xMajor ? k : steps);
          const int y = y1 + sy * (xMajor ? steps : k);
          if (rig.picture.at(x, y) != 1) {
            ADD_FAILURE() << "line " << x1 << "," << y1 << " to " << x2 << "," << y2
                          << " misses pixel " << k << " at " << x << "," << y;
            ++faults;
          }
          rig.picture.pixels[y * kScreenWidth + x] = 0;
        }
        if (faults == 0 &&
            std::memcmp(rig.picture.pixels.data(), blank.pixels.data(), blank.pixels.size()) != 0) {
          ADD_FAILURE() << "line " << x1 << "," << y1 << " to " << x2 << "," << y2
                        << " sets a pixel the rule does not";
          ++faults;
        }
      }
    }
  }
}

TEST(DrawLine, IsEightConnectedWithOnePixelPerMajorStep) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 319), y(0, 199);
  for (int i = 0; i < 200; ++i) {
    ScreenRig rig;
    const int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
    rig.screen.drawLine(x1, y1, x2, y2, 1);
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int from = xMajor ? std::min(x1, x2) : std::min(y1, y2);
    const int to = xMajor ? std::max(x1, x2) : std::max(y1, y2);
    EXPECT_EQ(rig.countColour(1), to - from + 1);
    EXPECT_EQ(rig.picture.at(x1, y1), 1);
    EXPECT_EQ(rig.picture.at(x2, y2), 1);
    // One pixel on every step of the major axis, each at most one minor step
    // from the one before.
    int previous = -1;
    for (int major = from; major <= to; ++major) {
      std::vector<int> minors;
      for (int minor = 0; minor < (xMajor ? kScreenHeight : kScreenWidth); ++minor) {
        if ((xMajor ? rig.picture.at(major, minor) : rig.picture.at(minor, major)) == 1) {
          minors.push_back(minor);
        }
      }
      ASSERT_EQ(minors.size(), 1u) << x1 << "," << y1 << " to " << x2 << "," << y2;
      if (previous >= 0) {
        EXPECT_LE(std::abs(minors[0] - previous), 1);
      }
      previous = minors[0];
    }
  }
}

TEST(DrawLine, ChargesEveryPixelAsItIsDrawn) {
  ScreenRig rig;
  std::vector<int> drawnAtFrame;
  rig.onFrame.call = [&](const Picture& p, std::int64_t) {
    int n = 0;
    for (int x = 0; x < kScreenWidth; ++x) n += p.at(x, 100) == 3;
    drawnAtFrame.push_back(n);
  };
  rig.clock.advanceTo(VirtualClock::boundary(1) - 100 * costs::kLinePixel);
  const auto start = rig.clock.now();
  rig.screen.drawLine(0, 100, 319, 100, 3);
  EXPECT_EQ(rig.clock.now() - start, costs::kStatement + 320 * costs::kLinePixel);
  // A line that takes longer than a frame is seen half drawn.
  ASSERT_FALSE(drawnAtFrame.empty());
  EXPECT_GT(drawnAtFrame.front(), 0);
  EXPECT_LT(drawnAtFrame.front(), 320);
}

TEST(LineTo, StartsAtTheEndOfTheLastLineOrThePointOfTheLastFill) {
  ScreenRig rig;
  rig.screen.drawLine(0, 0, 3, 0, 1);
  rig.screen.lineTo(3, 3, 2);
  EXPECT_EQ(pixelsOfColour(rig.picture, 2), (std::set<Point>{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
  rig.screen.lineTo(-9, 3, 1);  // the clamped end is the next start
  rig.screen.lineTo(0, 5, 3);
  EXPECT_EQ(pixelsOfColour(rig.picture, 3), (std::set<Point>{{0, 3}, {0, 4}, {0, 5}}));

  rig.screen.floodFill(100, 50, 1, 3);
  rig.screen.lineTo(100, 52, 3);
  EXPECT_EQ(rig.picture.at(100, 50), 3);
  EXPECT_EQ(rig.picture.at(100, 52), 3);
  EXPECT_EQ(rig.picture.at(100, 53), 1);
}

// ---------------------------------------------------------------------------
// Flood fill

// A reference fill: breadth first through every 4-neighbour not of colour
// `border`.  It agrees with the span fill wherever no pixel reached already
// has colour `paint` (there the span fill stops early by design).
Picture referenceFill(Picture picture, int x, int y, int paint, int border) {
  if (picture.at(x, y) == border) return picture;
  std::vector<bool> seen(picture.pixels.size());
  std::deque<Point> queue{{x, y}};
  seen[y * kScreenWidth + x] = true;
  while (!queue.empty()) {
    const auto [px, py] = queue.front();
    queue.pop_front();
    picture.pixels[py * kScreenWidth + px] = static_cast<std::uint8_t>(paint);
    for (const auto& [dx, dy] : std::array<Point, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
      const int nx = px + dx, ny = py + dy;
      if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
      const int i = ny * kScreenWidth + nx;
      if (seen[i] || picture.pixels[i] == border) continue;
      seen[i] = true;
      queue.push_back({nx, ny});
    }
  }
  return picture;
}

struct FloodFill : ::testing::Test {
  void rectangle(int x1, int y1, int x2, int y2, int colour) {
    screen().drawLine(x1, y1, x2, y1, colour);
    screen().lineTo(x2, y2, colour);
    screen().lineTo(x1, y2, colour);
    screen().lineTo(x1, y1, colour);
  }
  ScreenServices& screen() { return rig.screen; }
  ScreenRig rig;
};

TEST_F(FloodFill, StopsExactlyAtTheBorderColourAndPaintsEverythingElse) {
  rectangle(10, 10, 40, 30, 3);
  rig.picture.pixels[20 * 320 + 20] = 2;  // other colours inside are painted over
  rig.picture.pixels[21 * 320 + 25] = 1;
  screen().drawLine(15, 15, 35, 15, 3);  // an inner wall the fill flows round
  const Picture expected = referenceFill(rig.picture, 12, 12, 1, 3);
  screen().floodFill(12, 12, 1, 3);
  EXPECT_EQ(rig.picture.pixels, expected.pixels);
  EXPECT_EQ(rig.picture.at(20, 20), 1);
  EXPECT_EQ(rig.picture.at(9, 12), 0) << "outside untouched";
  EXPECT_EQ(rig.picture.at(10, 12), 3);
}

TEST_F(FloodFill, AStartOnTheBorderColourPaintsNothing) {
  rectangle(10, 10, 40, 30, 3);
  const auto before = rig.picture.pixels;
  const auto version = rig.picture.version;
  screen().floodFill(10, 20, 1, 3);
  EXPECT_EQ(rig.picture.pixels, before);
  EXPECT_EQ(rig.picture.version, version);
  EXPECT_EQ(screen().lastX(), 10);
  EXPECT_EQ(screen().lastY(), 20);
}

TEST_F(FloodFill, ZeroPaintOnZeroBorderClearsAnAreaFencedByZero) {
  // Two blobs of mixed colours on black; clearing one leaves the other.
  for (int y = 50; y < 60; ++y) {
    for (int x = 50; x < 70; ++x) rig.picture.pixels[y * 320 + x] = 1 + (x + y) % 3;
  }
  for (int y = 50; y < 60; ++y) rig.picture.pixels[y * 320 + 80] = 2;
  screen().floodFill(55, 55, 0, 0);
  EXPECT_EQ(rig.countColour(0), 320 * 200 - 10);
  EXPECT_EQ(rig.picture.at(80, 55), 2);
}

TEST_F(FloodFill, OverAnAreaAlreadyOfThePaintColourChangesNothingAndEnds) {
  rectangle(0, 0, 319, 199, 3);
  screen().floodFill(5, 5, 2, 3);
  const auto before = rig.picture.pixels;
  const auto version = rig.picture.version;
  const auto start = rig.clock.now();
  screen().floodFill(160, 100, 2, 3);
  EXPECT_EQ(rig.picture.pixels, before);
  EXPECT_EQ(rig.picture.version, version);
  // One span looked at, and nothing spread from it.
  EXPECT_EQ(rig.clock.now() - start,
            costs::kStatement + costs::kFillSpan + 318 * costs::kFillPixel);
}

TEST_F(FloodFill, ARowAlreadyOfThePaintColourStopsTheSpread) {
  // The documented rule, not plain connectivity: a span in which nothing
  // changed passes the fill on to no row.
  rectangle(10, 10, 40, 30, 3);
  screen().drawLine(11, 20, 39, 20, 1);
  screen().floodFill(20, 15, 1, 3);
  EXPECT_EQ(rig.picture.at(20, 19), 1);
  EXPECT_EQ(rig.picture.at(20, 21), 0);
  EXPECT_EQ(rig.picture.at(39, 29), 0);
}

TEST_F(FloodFill, ADiagonalGapDoesNotLeak) {
  screen().drawLine(0, 0, 199, 199, 3);  // 8-connected: touching only at corners
  screen().floodFill(150, 10, 1, 3);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int want = x == y ? 3 : (x > y ? 1 : 0);
      ASSERT_EQ(rig.picture.at(x, y), want) << x << "," << y;
    }
  }
}

// A serpentine corridor one pixel wide through the whole screen: every other
// row open from x=1 to x=318, joined alternately at the right and left ends.
void drawSerpentine(Picture& picture) {
  picture.pixels.fill(3);
  for (int y = 1; y < kScreenHeight - 1; y += 2) {
    for (int x = 1; x < kScreenWidth - 1; ++x) picture.pixels[y * kScreenWidth + x] = 0;
    if (y + 2 < kScreenHeight - 1) {
      const int joint = (y / 2) % 2 == 0 ? kScreenWidth - 2 : 1;
      picture.pixels[(y + 1) * kScreenWidth + joint] = 0;
    }
  }
}

TEST_F(FloodFill, FollowsAOnePixelWindingCorridorToItsEnd) {
  drawSerpentine(rig.picture);
  const int corridor = rig.countColour(0);
  screen().floodFill(1, 1, 2, 3);
  EXPECT_EQ(rig.countColour(2), corridor);
  EXPECT_EQ(rig.countColour(0), 0);
  EXPECT_EQ(rig.picture.at(318, 197), 2) << "the far end";
}

// Vertical teeth one pixel wide hanging from a spine along the top row, the
// space between them border: the fill has the most spans pending at once.
void drawComb(Picture& picture) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      picture.pixels[y * kScreenWidth + x] = (y == 0 || x % 2 == 0) ? 0 : 3;
    }
  }
}

TEST_F(FloodFill, WorstCasePicturesStayWithinTheSpanStorage) {
  drawComb(rig.picture);
  Picture expected = referenceFill(rig.picture, 0, 0, 1, 3);
  screen().floodFill(0, 0, 1, 3);
  EXPECT_EQ(rig.picture.pixels, expected.pixels);

  drawSerpentine(rig.picture);
  screen().floodFill(1, 1, 1, 3);

  // Random pictures: many small runs in every row, walls in every direction.
  std::mt19937 random(2024);
  for (int round = 0; round < 6; ++round) {
    std::bernoulli_distribution wall(0.3 + 0.05 * round);
    for (auto& p : rig.picture.pixels) p = wall(random) ? 3 : 0;
    rig.picture.pixels[100 * 320 + 160] = 0;
    expected = referenceFill(rig.picture, 160, 100, 2, 3);
    screen().floodFill(160, 100, 2, 3);
    EXPECT_EQ(rig.picture.pixels, expected.pixels) << round;
  }
  EXPECT_GT(screen().fillHighWater(), 100u) << "the comb keeps many spans pending";
  EXPECT_LE(screen().fillHighWater(), ScreenServices::kFillStackLimit);
}

TEST_F(FloodFill, MatchesConnectivityOnRandomPicturesInEveryColourPairing) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> colour(0, 3), x(0, 319), y(0, 199);
  for (int round = 0; round < 40; ++round) {
    const int paint = colour(random);
    const int border = round % 4 == 0 ? paint : colour(random);
    // Pictures of the border colour and colours that are not `paint`, so the
    // early stop on unchanged spans never comes into play.
    for (auto& p : rig.picture.pixels) {
      int c = colour(random);
      while (c == paint && c != border) c = colour(random);
      p = static_cast<std::uint8_t>(c);
    }
    const int sx = x(random), sy = y(random);
    const Picture expected = referenceFill(rig.picture, sx, sy, paint, border);
    screen().floodFill(sx, sy, paint, border);
    ASSERT_EQ(rig.picture.pixels, expected.pixels)
        << "round " << round << " paint " << paint << " border " << border;
  }
}

TEST_F(FloodFill, ALongFillIsSeenSpreadingOverSeveralFrames) {
  std::vector<int> painted;
  rig.onFrame.call = [&](const Picture& p, std::int64_t) {
    painted.push_back(static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), 1)));
  };
  screen().floodFill(160, 100, 1, 3);
  EXPECT_EQ(rig.countColour(1), 320 * 200);
  std::vector<int> partial;
  for (int n : painted) {
    if (n > 0 && n < 320 * 200) partial.push_back(n);
  }
  EXPECT_GE(partial.size(), 5u) << "frames shown during the fill";
  EXPECT_TRUE(std::is_sorted(partial.begin(), partial.end()));
  EXPECT_TRUE(std::adjacent_find(partial.begin(), partial.end()) == partial.end())
      << "every frame shows more than the last";
}

// The span fill written plainly, one pixel at a time: every pixel it sets,
// in order, with the virtual time at which it is set (before its own
// charge).  The screen's fill must set the same pixels and show every frame
// as this one would, whatever shortcuts it takes.
struct PlainFill {
  struct Write {
    std::int64_t at;
    int index;
  };
  std::vector<Write> writes;
  std::int64_t end = 0;

  PlainFill(Picture picture, std::int64_t now, int x, int y, int paint, int border) {
    end = now + costs::kStatement;
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    paint &= 3;
    border &= 3;
    pixels = picture.pixels;
    if (at(x, y) == border) return;
    struct Span {
      int y, left, right, direction;
    };
    std::vector<Span> stack;
    const auto run = [&](int row, int from, int& left, int& right) {
      left = right = from;
      while (left > 0 && at(left - 1, row) != border) --left;
      while (right < kScreenWidth - 1 && at(right + 1, row) != border) ++right;
      end += costs::kFillSpan;
      bool changed = false;
      for (int px = left; px <= right; ++px) {
        changed |= at(px, row) != paint;
        pixels[row * kScreenWidth + px] = static_cast<std::uint8_t>(paint);
        writes.push_back({end, row * kScreenWidth + px});
        end += costs::kFillPixel;
      }
      return changed;
    };
    const auto push = [&](int row, int left, int right, int direction) {
      if (row >= 0 && row < kScreenHeight) stack.push_back({row, left, right, direction});
    };
    int left = 0, right = 0;
    if (!run(y, x, left, right)) return;
    push(y - 1, left, right, -1);
    push(y + 1, left, right, +1);
    while (!stack.empty()) {
      const Span from = stack.back();
      stack.pop_back();
      for (int px = from.left; px <= from.right;) {
        if (at(px, from.y) == border) {
          ++px;
          continue;
        }
        if (run(from.y, px, left, right)) {
          push(from.y + from.direction, left, right, from.direction);
          if (left < from.left - 1)
            push(from.y - from.direction, left, from.left - 2, -from.direction);
          if (right > from.right + 1) {
            push(from.y - from.direction, from.right + 2, right, -from.direction);
          }
        }
        px = right + 2;
      }
    }
  }
  int at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
};

TEST_F(FloodFill, ShowsEveryFrameAsThePlainFillWouldAndChargesTheSame) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> colour(0, 3), x(-3, 322), y(-3, 202);
  std::uniform_int_distribution<std::int64_t> offset(0, 17'000'000);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Noise of every density, walls of random lines, and plain areas.
    const int kind = round % 3;
    std::bernoulli_distribution wall(0.05 + 0.04 * round);
    if (kind == 0) {
      for (auto& p : rig.picture.pixels)
        p = static_cast<std::uint8_t>(wall(random) ? 3 : colour(random));
    } else if (kind == 1) {
      rig.picture.pixels.fill(0);
      for (int i = 0; i < 150; ++i)
        screen().drawLine(x(random), y(random), x(random), y(random), 3);
    } else {
      rig.picture.pixels.fill(static_cast<std::uint8_t>(colour(random) % 3));
    }
    rig.clock.advanceTo(rig.clock.now() + offset(random));
    if (round == 24) {
      // The last round's tenth pixel ends exactly on a frame boundary.
      const std::int64_t next = VirtualClock::boundary(rig.clock.framesShown() + 2);
      rig.clock.advanceTo(next - costs::kStatement - costs::kFillSpan - 10 * costs::kFillPixel);
    }
    const int paint = colour(random);
    const int border = kind == 0 && round % 4 == 0 ? colour(random) : 3;
    const int sx = x(random), sy = y(random);
    const Picture before = rig.picture;
    const PlainFill plain(before, rig.clock.now(), sx, sy, paint, border);

    Picture expected = before;
    std::size_t applied = 0;
    int frames = 0;
    rig.onFrame.call = [&](const Picture& shown, std::int64_t boundary) {
      while (applied < plain.writes.size() && plain.writes[applied].at < boundary) {
        expected.pixels[plain.writes[applied].index] = plain.pixels[plain.writes[applied].index];
        ++applied;
      }
      ++frames;
      ASSERT_EQ(shown.pixels, expected.pixels) << "frame at " << boundary;
    };
    screen().floodFill(sx, sy, paint, border);
    rig.onFrame.call = nullptr;
    EXPECT_EQ(rig.picture.pixels, plain.pixels);
    EXPECT_EQ(rig.clock.now(), plain.end);
    if (plain.writes.size() > 20000) {
      EXPECT_GT(frames, 2) << "a long fill is seen spreading";
    }
  }
}

TEST_F(FloodFill, AStartOffTheScreenMovesToTheNearestEdge) {
  rectangle(0, 0, 10, 10, 3);
  screen().floodFill(-20, 5, 1, 3);  // lands on the wall at x=0
  EXPECT_EQ(rig.countColour(1), 0);
  screen().floodFill(400, 250, 1, 3);  // lands at (319, 199), outside the box
  EXPECT_EQ(rig.picture.at(319, 199), 1);
  EXPECT_EQ(rig.picture.at(5, 5), 0);
  EXPECT_EQ(screen().lastX(), 319);
  EXPECT_EQ(screen().lastY(), 199);
}

}  // namespace
}  // namespace orbiline

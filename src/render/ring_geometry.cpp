#include "render/ring_geometry.h"

#include <cfloat>
#include <cmath>

#include "platform/numbers.h"

namespace orbiline {

namespace {

// Every fractional step is rounded to single precision before the next one
// uses it.  On targets that evaluate floats in a wider format (x87) a store
// through a volatile float is what forces that rounding; elsewhere a float
// result already is one.
float single(float x) {
#if FLT_EVAL_METHOD != 0
  volatile float stored = x;
  return stored;
#else
  return x;
#endif
}

float add(float a, float b) { return single(a + b); }
float mul(float a, float b) { return single(a * b); }
float quot(float a, float b) { return single(a / b); }

// Sine and cosine in double from the single-precision angle, rounded once.
float sineOf(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
float cosineOf(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }

// Every corner and radius lies well inside the screen, so the rounding never
// overflows.
std::int16_t nearest(float x) { return roundHalfAway(static_cast<double>(x)).value(); }

}  // namespace

void computeCornerTables(const MazeShape& shape, AngleTable& angles, CornerTable& corners) {
  const int maxVertex = shape.maxVertex;
  const int maxLevel = shape.maxLevel;

  // The angle is accumulated, not recomputed from k, so its rounding errors
  // add up; whether the last sum stays at or above -kPi decides between
  // maxVertex + 1 and maxVertex + 2 entries.  The bound on k keeps any
  // rounding from writing past the table.
  const float angleStep = quot(-2.0f * kPi, static_cast<float>(maxVertex + 1));
  float angle = kPi;
  int k = 0;
  while (angle >= -kPi && k < kGridVertices) {
    angles.sine[k] = sineOf(angle);
    angles.cosine[k] = cosineOf(angle);
    ++k;
    angle = add(angle, angleStep);
  }
  angles.entries = k;

  const float ringSpacing = quot(kRingBand, static_cast<float>(maxLevel + 1));
  for (int r = 0; r <= maxLevel + 1; ++r) {
    const float steps = static_cast<float>(maxLevel - r + 1);
    // The corners use the rounded radius, not the exact one.
    const float ringRadius =
        static_cast<float>(nearest(add(mul(steps, ringSpacing), kInnerRadius)));
    auto& xs = corners.cornerX[r];
    auto& ys = corners.cornerY[r];
    for (int c = 0; c <= maxVertex; ++c) {
      xs[c] = nearest(add(mul(angles.sine[c], ringRadius), kCentre));
      ys[c] = nearest(quot(add(mul(angles.cosine[c], ringRadius), kCentre), kAspectDivisor));
    }
    // The cell at vertex maxVertex names its clockwise corners by the next
    // column like every other cell.
    xs[maxVertex + 1] = xs[0];
    ys[maxVertex + 1] = ys[0];
  }
}

void computeCorners(const MazeShape& shape, AngleTable& angles, CornerTable& corners,
                    ScreenServices& screen) {
  // The note lands exactly on the generator's and hides it.
  screen.moveTextCursor(1, 1);
  screen.printText("calculating");
  screen.moveTextCursor(2, 1);
  screen.printText("corners  ");
  computeCornerTables(shape, angles, corners);
}

namespace {

// The two corners are added as integers, the sum halved in single precision
// and rounded down.
std::int16_t midpoint(int a, int b) {
  return static_cast<std::int16_t>(floorToInt(mul(static_cast<float>(a + b), 0.5f)));
}

}  // namespace

std::int16_t cellCentreX(const CornerTable& corners, Cell cell) {
  return midpoint(corners.cornerX[cell.level][cell.vertex],
                  corners.cornerX[cell.level + 1][cell.vertex + 1]);
}

std::int16_t cellCentreY(const CornerTable& corners, Cell cell) {
  return midpoint(corners.cornerY[cell.level][cell.vertex],
                  corners.cornerY[cell.level + 1][cell.vertex + 1]);
}

}  // namespace orbiline

#pragma once

#include <array>
#include <cstdint>

#include "maze/passage_grid.h"
#include "platform/screen.h"

namespace orbiline {

inline constexpr float kPi = 3.14159f;
inline constexpr float kAspectDivisor = 1.603015f;
inline constexpr float kRingBand = 127.5f;
inline constexpr float kInnerRadius = 30.0f;
inline constexpr float kCentre = 159.0f;

// Sine and cosine of the radial line of each vertex; `entries` is how many
// the accumulating angle loop wrote (maxVertex + 1 or maxVertex + 2).
struct AngleTable {
  std::array<float, kGridVertices> sine{};
  std::array<float, kGridVertices> cosine{};
  int entries = 0;
};

// Screen corners [ring][column]; ring 0 outermost, ring maxLevel + 1
// innermost; column maxVertex + 1 repeats column 0.
struct CornerTable {
  std::array<std::array<std::int16_t, kGridVertices>, kGridLevels> cornerX{};
  std::array<std::array<std::int16_t, kGridVertices>, kGridLevels> cornerY{};
};

// Fills the angle table and the shape's block of the corner table in single
// precision, each operation rounded before the next, and prints the
// "calculating" / "corners  " note.
void computeCorners(const MazeShape& shape, AngleTable& angles, CornerTable& corners,
                    ScreenServices& screen);

// The arithmetic of computeCorners alone, without the note.
void computeCornerTables(const MazeShape& shape, AngleTable& angles, CornerTable& corners);

// The centre point of a cell, where its flood fills start: the midpoint of the
// diagonal from its outer corner on vertex v to its inner corner on v + 1.
std::int16_t cellCentreX(const CornerTable& corners, Cell cell);
std::int16_t cellCentreY(const CornerTable& corners, Cell cell);

}  // namespace orbiline

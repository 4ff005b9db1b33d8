#pragma once

#include <array>
#include <cstdint>

namespace orbiline {

// The current maze's shape: highest vertex and level indices, and the vertex
// of the goal cell on the innermost level.
struct MazeShape {
  std::int16_t maxVertex = 2;
  std::int16_t maxLevel = 1;
  std::int16_t goalVertex = 1;
};

// A cell: level 0 is the outermost; vertex 0 lies just clockwise of the top.
struct Cell {
  std::int16_t level = 0;
  std::int16_t vertex = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell at (level, vertex).  Loops count in int; every level and vertex of
// a maze fits the 16 bits a cell keeps.
constexpr Cell cellAt(int level, int vertex) {
  return Cell{static_cast<std::int16_t>(level), static_cast<std::int16_t>(vertex)};
}

enum Direction : std::int16_t { Outward = 0, Clockwise = 1, Inward = 2, Counterclockwise = 3 };

inline constexpr std::array<std::int16_t, 4> kLevelStep{-1, 0, +1, 0};
inline constexpr std::array<std::int16_t, 4> kVertexStep{0, +1, 0, -1};
inline constexpr std::array<std::int16_t, 4> kPassageBit{1, 2, 4, 8};

inline constexpr int kGridLevels = 19;
inline constexpr int kGridVertices = 62;

// One 16-bit mask per cell, [level][vertex]: bit kPassageBit[d] set when the
// side toward d is open.  A mask of 0 marks a cell the maze has not reached.
struct PassageGrid {
  std::array<std::array<std::int16_t, kGridVertices>, kGridLevels> masks{};

  std::int16_t& at(Cell c) { return masks[c.level][c.vertex]; }
  std::int16_t at(Cell c) const { return masks[c.level][c.vertex]; }
};

constexpr Direction opposite(Direction d) { return static_cast<Direction>((d + 2) & 3); }

// Undoes a single step across the seam between vertex maxVertex and vertex 0;
// not a general modulo.
std::int16_t wrapVertex(const MazeShape& shape, int vertex);
Cell neighbour(const MazeShape& shape, Cell cell, Direction d);
bool isReached(const PassageGrid& grid, Cell cell);
bool isOpen(const PassageGrid& grid, Cell cell, Direction d);
// Every mask of the current shape to 0, vertex by vertex; cells outside the
// shape keep what an earlier, larger maze left.
void clearGrid(const MazeShape& shape, PassageGrid& grid);
// Opens the side of `cell` toward d on both sides and returns the neighbour.
Cell carvePassage(const MazeShape& shape, PassageGrid& grid, Cell cell, Direction d);
// Opens the goal cell's inner side toward the centre.
void openGoal(const MazeShape& shape, PassageGrid& grid);

}  // namespace orbiline

#include "maze/maze_generator.h"

#include <array>
#include <bit>
#include <cstdint>

#include "platform/numbers.h"

namespace orbiline {

namespace {

// The candidates of the walk for each set of neighbours not yet reached (bit
// d for Direction d), listed in the order of the candidate rows: Outward,
// Clockwise, Inward, Counterclockwise.  The moves across the seam are the
// last two rows, so on vertex maxVertex, where the clockwise move crosses it,
// Clockwise stands after Counterclockwise.  On vertex 0 the counterclockwise
// move crosses it and stands last anyway.
//
// Each list is packed into one number, so the pick is a shift rather than a
// second load: the count in bits 0-3, candidate j (from 0) in bits 4 + 2j and
// 5 + 2j.
constexpr int candidateCount(unsigned rows) { return static_cast<int>(rows & 0xfu); }
constexpr Direction candidate(unsigned rows, int j) {
  return static_cast<Direction>((rows >> (4 + 2 * j)) & 3u);
}

constexpr std::array<std::array<std::uint16_t, 16>, 2> kCandidateRows = [] {
  constexpr std::array<std::array<Direction, 4>, 2> kOrder = {{
      {Outward, Clockwise, Inward, Counterclockwise},  // every vertex but the last
      {Outward, Inward, Counterclockwise, Clockwise},  // vertex maxVertex
  }};
  std::array<std::array<std::uint16_t, 16>, 2> table{};
  for (std::size_t onLastVertex = 0; onLastVertex < 2; ++onLastVertex) {
    for (std::size_t open = 0; open < 16; ++open) {
      unsigned rows = 0;
      int count = 0;
      for (const Direction d : kOrder[onLastVertex]) {
        if ((open >> d) & 1) rows |= static_cast<unsigned>(d) << (4 + 2 * count++);
      }
      table[onLastVertex][open] = static_cast<std::uint16_t>(rows | static_cast<unsigned>(count));
    }
  }
  return table;
}();

// The cells not reached yet, one column of bits for each vertex (bit l for
// level l), beside the grid: a column answers for all its levels at once,
// which is what lets a stuck walk find its way on without a step per cell.
class Unreached {
 public:
  Unreached(int maxVertex, int maxLevel) : maxVertex_(maxVertex), levels_((2u << maxLevel) - 1) {
    columns_.fill(levels_);
  }

  // Which of the four neighbours of (l, v) are not reached, bit d for
  // Direction d; none outward of level 0 nor inward of the last level.
  int openAround(int l, int v, int clockwise, int counterclockwise) const {
    const std::uint32_t here = columns_[v];
    return static_cast<int>(((here << 1 >> l) & 1u) << Outward |
                            ((columns_[clockwise] >> l) & 1u) << Clockwise |
                            ((here >> (l + 1)) & 1u) << Inward |
                            ((columns_[counterclockwise] >> l) & 1u) << Counterclockwise);
  }
  void reach(int l, int v) { columns_[v] &= ~(1u << l); }

  // The first cell after (l, v) in the scan's order (down the levels of a
  // vertex, then on to the next vertex clockwise, from the last cell back to
  // the first) that is reached and has a neighbour that is not.  The scan
  // stops at every reached cell and, where there is no candidate, goes on
  // without a draw; so this is where the walk next picks.  There is one
  // while passages remain.
  void nextWithCandidate(int& l, int& v) const {
    const std::uint32_t after = withCandidate(v) & ~((2u << l) - 1);
    if (after != 0) {
      l = std::countr_zero(after);
      return;
    }
    // The other vertices in turn, and last the levels above l of this one.
    for (int step = 1; step <= maxVertex_ + 1; ++step) {
      const int vertex = (v + step) % (maxVertex_ + 1);
      if (const std::uint32_t cells = withCandidate(vertex)) {
        l = std::countr_zero(cells);
        v = vertex;
        return;
      }
    }
  }

 private:
  std::uint32_t withCandidate(int v) const {
    const std::uint32_t here = columns_[v];
    const std::uint32_t around = here << 1 | here >> 1 | columns_[v < maxVertex_ ? v + 1 : 0] |
                                 columns_[v > 0 ? v - 1 : maxVertex_];
    return ~here & levels_ & around;
  }

  int maxVertex_;
  std::uint32_t levels_;
  std::array<std::uint32_t, kGridVertices> columns_{};
};

}  // namespace

void generateMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
                  ScreenServices& screen) {
  carveMaze(shape, grid, numbers, &screen);
}

void carveMaze(const MazeShape& shape, PassageGrid& grid, NumberServices& numbers,
               ScreenServices* screen) {
  const int maxVertex = shape.maxVertex;
  const int maxLevel = shape.maxLevel;

  clearGrid(shape, grid);
  int passagesCarved = 0;
  const int passagesNeeded = (maxVertex + 1) * (maxLevel + 1) - 1;

  // Both products in single precision.  Multiplying by the highest index
  // rather than the count keeps the first cell off the last vertex and off the
  // innermost level.  The vertex is drawn first.
  Cell walkCell;
  walkCell.vertex =
      static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * static_cast<float>(maxVertex)));
  walkCell.level =
      static_cast<std::int16_t>(floorToInt(numbers.nextRandom() * static_cast<float>(maxLevel)));

  if (screen) {
    screen->moveTextCursor(1, 1);
    screen->printText("generating");
    screen->moveTextCursor(2, 1);
    screen->printText("the maze:");
    screen->moveTextCursor(25, 1);
    screen->printNumber(passagesNeeded);
    screen->printText("to go");
  }

  // The walk's cell as two ints, and every neighbour taken from values
  // already at hand, so the step from one draw to the next stays in
  // registers and the next cell waits for nothing but the pick.
  int l = walkCell.level;
  int v = walkCell.vertex;
  auto& masks = grid.masks;
  Unreached unreached(maxVertex, maxLevel);
  while (passagesCarved != passagesNeeded) {
    // The clockwise and counterclockwise neighbours always exist (across the
    // seam on the first and the last vertex).
    const int clockwise = v < maxVertex ? v + 1 : 0;
    const int counterclockwise = v > 0 ? v - 1 : maxVertex;
    const unsigned rows =
        kCandidateRows[v == maxVertex][unreached.openAround(l, v, clockwise, counterclockwise)];
    const int k = candidateCount(rows);
    if (k == 0) {
      unreached.nextWithCandidate(l, v);
      continue;
    }
    // A draw on every pick, even with a single candidate, so a maze always
    // takes the same number of draws.  The fraction is below 1 and the
    // product in single precision is below k, so truncating it is
    // floorToInt's floor.
    const int position = static_cast<int>(numbers.nextRandom() * static_cast<float>(k));
    const Direction d = candidate(rows, position);
    masks[l][v] = static_cast<std::int16_t>(masks[l][v] | kPassageBit[d]);
    unreached.reach(l, v);
    l = d == Outward ? l - 1 : (d == Inward ? l + 1 : l);
    v = d == Clockwise ? clockwise : (d == Counterclockwise ? counterclockwise : v);
    masks[l][v] = static_cast<std::int16_t>(masks[l][v] | kPassageBit[opposite(d)]);
    unreached.reach(l, v);
    ++passagesCarved;
    if (screen) {
      screen->moveTextCursor(25, 1);
      screen->printNumber(passagesNeeded - passagesCarved);
    }
  }
}

}  // namespace orbiline

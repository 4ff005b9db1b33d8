#include "maze/maze_generator.h"

#include <array>
#include <bit>
#include <cstdint>

#include "platform/numbers.h"

namespace orbiline {

namespace {

// What the walk does with each set of neighbours not yet reached (bit d for
// Direction d) and each draw: the candidates are listed in the order of the
// candidate rows, Outward, Clockwise, Inward, Counterclockwise, and the draw
// picks one.  The moves across the seam are the last two rows, so on vertex
// maxVertex, where the clockwise move crosses it, Clockwise stands after
// Counterclockwise.  On vertex 0 the counterclockwise move crosses it and
// stands last anyway.
//
// A draw picks position floor(fraction * k) of k candidates.  The fraction is
// drawn before the neighbours are known, so all three products (k = 2, 3, 4;
// one candidate is always position 0) are taken then, off the walk's path, and
// packed into a choice: bit 0 the position of 2, bits 1-2 of 3, bits 3-4 of 4.
// The table answers for the set and the choice at once, so the next cell
// waits for one load rather than a conversion, a multiplication and a shift.
constexpr int kChoices = 32;
constexpr std::uint8_t kStuck = 4;  // no neighbour left: the walk scans on

int choiceOf(float fraction) {
  // The same single-precision products, truncated, as a pick among k would
  // take: the fraction is below 1 and each product below its k.
  const auto position = [fraction](int k) {
    return static_cast<int>(fraction * static_cast<float>(k));
  };
  return position(2) | position(3) << 1 | position(4) << 3;
}

constexpr std::array<std::array<std::uint8_t, 16 * kChoices>, 2> kPicks = [] {
  constexpr std::array<std::array<Direction, 4>, 2> kOrder = {{
      {Outward, Clockwise, Inward, Counterclockwise},  // every vertex but the last
      {Outward, Inward, Counterclockwise, Clockwise},  // vertex maxVertex
  }};
  std::array<std::array<std::uint8_t, 16 * kChoices>, 2> table{};
  for (std::size_t onLastVertex = 0; onLastVertex < 2; ++onLastVertex) {
    for (unsigned open = 0; open < 16; ++open) {
      std::array<Direction, 4> candidates{};
      int count = 0;
      for (const Direction d : kOrder[onLastVertex]) {
        if ((open >> d) & 1u) candidates[static_cast<std::size_t>(count++)] = d;
      }
      for (unsigned choice = 0; choice < kChoices; ++choice) {
        const std::array<unsigned, 5> position = {0, 0, choice & 1u, (choice >> 1) & 3u,
                                                  (choice >> 3) & 3u};
        // Choices no fraction gives (a position beyond its count) are never
        // looked up; they hold the first candidate.
        const unsigned at = position[static_cast<std::size_t>(count)];
        table[onLastVertex][open * kChoices + choice] =
            count == 0
                ? kStuck
                : static_cast<std::uint8_t>(candidates[at < static_cast<unsigned>(count) ? at : 0]);
      }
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

  // Marks (l, v) reached and says which of its four neighbours are not, bit d
  // for Direction d; none outward of level 0 nor inward of the last level.
  // The walk marks a cell when it stands on it rather than when it carves
  // into it: the cell's own bit is not among those read, and the column is
  // written from the value just read, so the next step's loads never wait
  // on a store whose value is still being worked out.
  int reachAndLookAround(int l, int v, int clockwise, int counterclockwise) {
    const std::uint32_t here = columns_[v];
    columns_[v] = here & ~(1u << l);
    return static_cast<int>(((here << 1 >> l) & 1u) << Outward |
                            ((columns_[clockwise] >> l) & 1u) << Clockwise |
                            ((here >> (l + 1)) & 1u) << Inward |
                            ((columns_[counterclockwise] >> l) & 1u) << Counterclockwise);
  }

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
    int vertex = v;
    for (int step = 1; step <= maxVertex_ + 1; ++step) {
      vertex = vertex < maxVertex_ ? vertex + 1 : 0;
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
  // already at hand, so the step from one pick to the next stays in
  // registers and the next cell waits for nothing but the table.  Each pick's
  // number is drawn as soon as the carve before it is shown, so the draws
  // and the countdown still come in turn; the scan between them draws
  // nothing and shows nothing.
  int l = walkCell.level;
  int v = walkCell.vertex;
  auto& masks = grid.masks;
  Unreached unreached(maxVertex, maxLevel);
  int choice = passagesNeeded > 0 ? choiceOf(numbers.nextRandom()) : 0;
  while (passagesCarved != passagesNeeded) {
    // The clockwise and counterclockwise neighbours always exist (across the
    // seam on the first and the last vertex).
    const int clockwise = v < maxVertex ? v + 1 : 0;
    const int counterclockwise = v > 0 ? v - 1 : maxVertex;
    const int open = unreached.reachAndLookAround(l, v, clockwise, counterclockwise);
    const std::uint8_t pick = kPicks[v == maxVertex][open * kChoices + choice];
    if (pick == kStuck) {
      unreached.nextWithCandidate(l, v);
      continue;
    }
    const auto d = static_cast<Direction>(pick);
    masks[l][v] = static_cast<std::int16_t>(masks[l][v] | kPassageBit[d]);
    // The direction is a fresh draw's: as branches it would be mispredicted
    // on most picks, so the step is taken with masks instead.
    l += static_cast<int>(d == Inward) - static_cast<int>(d == Outward);
    v += (-static_cast<int>(d == Clockwise) & (clockwise - v)) +
         (-static_cast<int>(d == Counterclockwise) & (counterclockwise - v));
    masks[l][v] = static_cast<std::int16_t>(masks[l][v] | kPassageBit[opposite(d)]);
    ++passagesCarved;
    if (screen) {
      screen->moveTextCursor(25, 1);
      screen->printNumber(passagesNeeded - passagesCarved);
    }
    // A draw on every pick, even with a single candidate, so a maze always
    // takes the same number of draws.
    if (passagesCarved != passagesNeeded) choice = choiceOf(numbers.nextRandom());
  }
}

}  // namespace orbiline

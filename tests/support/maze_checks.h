#pragma once

// Checks shared by every test that builds or reads a maze: the invariants of a
// finished maze, and a random source that returns chosen fractions.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "maze/passage_grid.h"
#include "platform/random_source.h"
#include "support/maze_invariants.h"

namespace orbiline {

// A shape with its goal half way round, as the solving modes set it.
inline MazeShape shapeOf(int maxVertex, int maxLevel) {
  return MazeShape{static_cast<std::int16_t>(maxVertex), static_cast<std::int16_t>(maxLevel),
                   static_cast<std::int16_t>(maxVertex / 2)};
}

// Every invariant of a finished maze (see mazeFaults).
inline ::testing::AssertionResult isPerfectMaze(const MazeShape& shape, const PassageGrid& grid,
                                                bool goalOpened) {
  const std::string faults = mazeFaults(shape, grid, goalOpened);
  if (faults.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults;
}

inline void expectPerfectMaze(const MazeShape& shape, const PassageGrid& grid, bool goalOpened) {
  EXPECT_TRUE(isPerfectMaze(shape, grid, goalOpened));
}

// A random source that returns the given fractions in order, then `after`
// for every further draw, counting those overruns.  `onDraw`, when set, runs
// before each draw is answered, so a test can look at what the program has
// done between two draws.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<float> fractions = {}, float after = 0.0f)
      : fractions_(std::move(fractions)), after_(after) {}

  void seed(int n) override { seeds_.push_back(n); }

  std::function<void()> onDraw;

  std::size_t overruns() const { return overruns_; }
  const std::vector<int>& seeds() const { return seeds_; }

 private:
  float next() override {
    if (onDraw) onDraw();
    if (next_ < fractions_.size()) return fractions_[next_++];
    ++overruns_;
    return after_;
  }

  std::vector<float> fractions_;
  float after_;
  std::size_t next_ = 0;
  std::size_t overruns_ = 0;
  std::vector<int> seeds_;
};

}  // namespace orbiline

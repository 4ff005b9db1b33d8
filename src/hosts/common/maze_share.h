#pragma once

#include <cstdint>
#include <optional>

namespace orbiline {

// A glance at a run between two frames: the accepted answers and how many
// random numbers the run has drawn.
struct RunGlance {
  int menuChoice = 0;
  int vertexCount = 0;
  int levelCount = 0;
  std::uint64_t randomDraws = 0;
};

// The answers that build a maze again: the menu choice and the two counts,
// typed with the same clock second.
struct SharedMaze {
  int menuChoice = 0;
  int vertexCount = 0;
  int levelCount = 0;
  friend bool operator==(const SharedMaze&, const SharedMaze&) = default;
};

// Decides when the page may offer a link that builds the maze on the screen
// again.  The random numbers are seeded once per run, so the clock second and
// three answers rebuild a maze only when it was the first thing of the run
// to draw any: the first maze of choice 1 or 2, with no random show before
// it.  The generator draws the same number for every maze of a shape, two
// for the first cell and one a passage, so the maze is built when the run
// has drawn exactly that many.  The offer stands from then until the run
// draws again for another maze, and is never made again in that run.
class MazeShareWatch {
 public:
  enum class Change { None, Offer, Withdraw };

  Change look(const RunGlance& glance);
  // The maze on offer, while the offer stands.
  const std::optional<SharedMaze>& offer() const { return offer_; }

 private:
  enum class Stage { BeforeFirstDraw, Building, Offered, Over };
  Stage stage_ = Stage::BeforeFirstDraw;
  SharedMaze building_;
  std::uint64_t drawsWhenBuilt_ = 0;
  std::optional<SharedMaze> offer_;
};

}  // namespace orbiline

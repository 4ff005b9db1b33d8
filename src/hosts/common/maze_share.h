#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/run_watch.h"
#include "shell/mode_sequencer.h"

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

// The keys that give a shared maze's answers, as a user types them when the
// program asks: the menu choice, the vertices and the levels, each with
// Enter.
std::vector<std::string> answerKeys(const SharedMaze& maze);

// The web page's address for a maze (after the page's own address), and the
// desktop's command line for it.
std::string shareQuery(int second, const SharedMaze& maze);
std::string shareCommand(int second, const SharedMaze& maze);

// What a run shows of itself for the decision: the accepted answers and the
// random numbers drawn so far.
RunGlance glanceAt(const Program& program);

// The watch that offers the maze on the screen as a link while it can be
// built again, and withdraws the offer when it no longer can: `changed` is
// called with the maze on offer, or with none when the offer goes.
class ShareOffer final : public RunWatch {
 public:
  using Changed = std::function<void(const std::optional<SharedMaze>&)>;
  ShareOffer(const Program& program, Changed changed)
      : program_(program), changed_(std::move(changed)) {}

  void frameShown(const Picture& picture, std::int64_t virtualNanos) override;

 private:
  const Program& program_;
  Changed changed_;
  MazeShareWatch watch_;
};

}  // namespace orbiline

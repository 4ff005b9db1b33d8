#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hosts/common/run_watch.h"
#include "shell/mode_sequencer.h"

namespace orbiline {

// A game of choice 1 as the player's clock and count see it: the time from
// the player's first key in the maze to the step into the centre, in the
// program's own seconds (so a pause or a slow machine never counts), and the
// moves, each the cursor going into another cell, by an arrow or by R, and
// the last step into the centre.
struct GameFigures {
  int vertices = 0;
  int levels = 0;
  double seconds = 0;
  std::uint32_t moves = 0;
  bool finished = false;  // the centre reached
  friend bool operator==(const GameFigures&, const GameFigures&) = default;
};

// "1:23", "12:05", "1:02:03": whole seconds, rounded down.
std::string clockText(double seconds);
// "1:23 · 152 moves" (or "1 move").
std::string figuresText(const GameFigures& game);

// Watches the run for games of choice 1 and tells `changed` whenever what a
// player would see of one changes: a new game, a second more on the clock,
// a move, the end; and none once it is given up or another choice is made.
// The figures come from the program's own tally of the game (PlayTally) and
// the virtual time of the frames, so every host shows the same.
class PlayClock final : public RunWatch {
 public:
  using Changed = std::function<void(const std::optional<GameFigures>&)>;
  PlayClock(const Program& program, Changed changed)
      : program_(program), changed_(std::move(changed)) {}

  void frameShown(const Picture& picture, std::int64_t virtualNanos) override;
  // The game as it stands: the one being played, or the last one won.
  const std::optional<GameFigures>& game() const { return game_; }

 private:
  const Program& program_;
  Changed changed_;
  std::uint32_t seenGame_ = 0;
  std::optional<std::int64_t> startNanos_;
  std::optional<GameFigures> game_;
  std::optional<GameFigures> told_;  // with whole seconds while it runs
};

}  // namespace orbiline

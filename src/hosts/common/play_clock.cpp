/*
 * Keeps the figures of a game of choice 1 from the program's tally and the frames' virtual time,
 * and formats them as text. PlayClock holds the exact figures in game_ and the last reported view
 * in told_, and calls back only when that view changes.
 */
#include "hosts/common/play_clock.h"

#include <cmath>
#include <cstdio>

#include "platform/costs.h"

namespace orbiline {

std::string clockText(double seconds) {
  // Negative times read as 0:00. 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds:
  // "1:02:03".
  const auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

std::string figuresText(const GameFigures& game) {
  return clockText(game.seconds)
      .append(" \u00b7 ")
      .append(std::to_string(game.moves))
      .append(game.moves == 1 ? " move" : " moves");
}

void PlayClock::frameShown(const Picture&, std::int64_t virtualNanos) {
  const ProgramState& state = program_.state();
  const PlayTally& tally = state.tally;
  // Another choice, or the game given up: nothing to show.
  if (state.menu.menuChoice != 1 || (tally.givenUp && tally.game == seenGame_)) {
    game_.reset();
  } else if (tally.game != seenGame_) {
    seenGame_ = tally.game;
    startNanos_.reset();
    game_ = GameFigures{state.counts.vertexCount, state.counts.levelCount, 0, 0, false};
  }
  // A finished game is no longer updated, so its time and moves stay as they were at the centre.
  if (game_ && !game_->finished) {
    if (tally.started && !startNanos_) startNanos_ = virtualNanos;
    if (startNanos_) {
      game_->seconds = static_cast<double>(virtualNanos - *startNanos_) /
                       static_cast<double>(costs::kNanosPerSecond);
    }
    game_->moves = tally.moves;
    game_->finished = tally.centreReached;
  }
  // What a player sees changes with the whole seconds while the game runs.
  std::optional<GameFigures> shown = game_;
  // Only the copy is rounded down: 5.2 and 5.9 seconds compare equal and report once, while the
  // callback still gets the exact time.
  if (shown && !shown->finished) shown->seconds = std::floor(shown->seconds);
  if (shown == told_) return;
  told_ = shown;
  changed_(game_);
}

}  // namespace orbiline

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/play_clock.h"

namespace orbiline {

// A player's best game for one shape: the fastest, and of equally fast ones
// the one with fewer moves.
struct Best {
  int vertices = 0;
  int levels = 0;
  double seconds = 0;
  std::uint32_t moves = 0;
  std::string date;  // YYYY-MM-DD, the day it was played
  friend bool operator==(const Best&, const Best&) = default;
};

// The player's bests, one a shape, as the desktop keeps them in a file and
// the web page in its storage: the same text, a first line naming it, then
// one best a line, "VERTICES LEVELS SECONDS MOVES DATE".
class Bests {
 public:
  static constexpr std::string_view kHeading = "# Orbiline personal bests";

  // The text read back; nullopt when any line of it is not a best, with the
  // first such line's number in `badLine`.  Empty text is no bests.
  static std::optional<Bests> read(std::string_view text, int* badLine = nullptr);
  std::string text() const;

  const Best* find(int vertices, int levels) const;
  // A finished game, played on `date`: true when it is a new best for its
  // shape, which it then is.
  bool offer(const GameFigures& game, const std::string& date);
  // In the order of their shapes.
  const std::vector<Best>& all() const { return bests_; }

 private:
  std::vector<Best> bests_;
};

// What a game's end says of it: "1:23 · 152 moves · a new best" or
// "1:23 · 152 moves · best 1:10".
std::string endOfGameText(const GameFigures& game, bool newBest, const Best* best);

// Today's date where the player is, YYYY-MM-DD, as a best records the day
// it was played.
std::string localDate();

// The bests as `orbiline --bests` lists them, one a line.
std::string bestsListing(const Bests& bests);

}  // namespace orbiline

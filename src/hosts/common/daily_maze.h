#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hosts/common/play_clock.h"

namespace orbiline {

// Today's maze: one maze for everyone each day, the same on the desktop and
// the web page.  Its clock second and its shape follow from the date in
// UTC alone, so anyone who plays it on that day plays the very same maze.
struct DailyMaze {
  std::string date;  // YYYY-MM-DD
  int second = 0;
  int vertices = 0;
  int levels = 0;
  friend bool operator==(const DailyMaze&, const DailyMaze&) = default;
};

// The maze of the day with this many days since 1970-01-01.
DailyMaze dailyMaze(std::int64_t day);
// The maze of the day a wall time falls on, in UTC (seconds since the epoch).
DailyMaze dailyMazeAt(std::int64_t unixSeconds);

// What a player shares of a game of today's maze: the day, the shape and
// the figures, nothing of the route.  "Orbiline 2026-12-19 · 24 × 8 · 1:23 ·
// 152 moves".
std::string dailyShareText(const DailyMaze& maze, const GameFigures& game);

// The share text for a game won, when it is the game of today's maze: the
// day's maze is a run's first, so it is told once, and `daily` is spent; a
// later game of the same shape is another maze.
std::optional<std::string> takeDailyShare(std::optional<DailyMaze>& daily, const GameFigures& game);

}  // namespace orbiline

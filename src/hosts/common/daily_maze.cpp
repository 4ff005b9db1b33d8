#include "hosts/common/daily_maze.h"

#include <array>
#include <cstdio>

namespace orbiline {

namespace {

// Shapes that make a game of a few minutes, from a quick one to a long one.
struct Shape {
  int vertices;
  int levels;
};
constexpr std::array<Shape, 8> kShapes = {
    {{12, 5}, {16, 6}, {20, 7}, {24, 8}, {30, 8}, {36, 9}, {24, 10}, {40, 10}}};

// A day's number scattered over all bits (SplitMix64's finaliser), so days
// next to each other share nothing.
std::uint64_t scatter(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The civil date of a day number (days since 1970-01-01), in the proleptic
// Gregorian calendar.
std::string dateOf(std::int64_t day) {
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return text;
}

}  // namespace

DailyMaze dailyMaze(std::int64_t day) {
  const std::uint64_t mixed = scatter(static_cast<std::uint64_t>(day));
  const Shape shape = kShapes[(mixed >> 8) % kShapes.size()];
  return {dateOf(day), static_cast<int>(mixed % 60), shape.vertices, shape.levels};
}

DailyMaze dailyMazeAt(std::int64_t unixSeconds) {
  constexpr std::int64_t kDay = 86400;
  const std::int64_t day =
      unixSeconds >= 0 ? unixSeconds / kDay : -((-unixSeconds + kDay - 1) / kDay);
  return dailyMaze(day);
}

std::string dailyShareText(const DailyMaze& maze, const GameFigures& game) {
  return std::string("Orbiline ")
      .append(maze.date)
      .append(" \u00b7 ")
      .append(std::to_string(maze.vertices))
      .append(" \u00d7 ")
      .append(std::to_string(maze.levels))
      .append(" \u00b7 ")
      .append(figuresText(game));
}

std::optional<std::string> takeDailyShare(std::optional<DailyMaze>& daily,
                                          const GameFigures& game) {
  if (!daily || game.vertices != daily->vertices || game.levels != daily->levels) {
    return std::nullopt;
  }
  std::string text = dailyShareText(*daily, game);
  daily.reset();
  return text;
}

}  // namespace orbiline

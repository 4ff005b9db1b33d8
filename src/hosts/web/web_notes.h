#pragma once

#include <optional>

#include "hosts/common/daily_maze.h"
#include "hosts/common/play_clock.h"
#include "hosts/common/run_watch.h"

namespace orbiline {

// What the page tells of a game beside the picture, never in it: its clock
// and moves in a line under the picture while it runs, and at its end the
// same with whether it is a new best for its shape, said once to a screen
// reader too.  The bests are kept in the browser's storage in the text the
// desktop's file holds; a stored text that is not bests is set aside, never
// lost.  A game of today's maze ends with a result to share.
class WebNotes {
 public:
  WebNotes(const Program& program, std::optional<DailyMaze> daily);
  WebNotes(const WebNotes&) = delete;
  WebNotes& operator=(const WebNotes&) = delete;

  void watchOn(WatchedHost& host) { host.watch(clock_); }

  // Today's maze, when the page's address asks for it: the maze of the day
  // the browser's clock says it is, in UTC, handed to the page, which fixes
  // its second in its settings and types its answers.  Called before the
  // host reads the settings.
  static std::optional<DailyMaze> startDailyIfAsked();

 private:
  void gameChanged(const std::optional<GameFigures>& game);
  void gameWon(const GameFigures& game);

  std::optional<DailyMaze> daily_;
  PlayClock clock_;
};

}  // namespace orbiline

#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "hosts/common/bests.h"
#include "hosts/common/daily_maze.h"
#include "hosts/common/maze_share.h"
#include "hosts/common/play_clock.h"
#include "hosts/common/run_watch.h"
#include "hosts/desktop/bests_file.h"

namespace orbiline::desktop {

// What the desktop tells of a run outside its picture, never in it: a game's
// clock and moves in the window's title (which a fullscreen window or
// someone else's does not show), and at its end whether it is a new best,
// kept in the bests file; today's maze's share text, and when asked the
// share link of a run's first maze once that maze is over, on standard
// output.
class RunNotes {
 public:
  struct Out {
    std::function<void(std::string)> title;  // the game's line, "" for none
    std::FILE* out = stdout;                 // share texts and links
    std::FILE* err = stderr;                 // one line for each problem
  };

  // `second` reads the run's clock second; with `shareLink`, the share line
  // of the run's first maze is printed.
  RunNotes(const Program& program, BestsFile bests, std::optional<DailyMaze> daily,
           std::function<int()> second, bool shareLink, Out out);
  RunNotes(const RunNotes&) = delete;
  RunNotes& operator=(const RunNotes&) = delete;

  // Adds the watches to the host that runs the program.
  void watchOn(WatchedHost& host);
  // The run is over: a maze still on offer is told now.
  void runEnded();

 private:
  void gameChanged(const std::optional<GameFigures>& game);
  void gameWon(const GameFigures& game);
  void shareChanged(const std::optional<SharedMaze>& maze);
  void tellShare();
  void problem(const std::string& text);

  BestsFile bestsFile_;
  std::optional<Bests> bests_;  // read at the first game won
  std::optional<DailyMaze> daily_;
  std::function<int()> second_;
  bool shareLink_;
  Out out_;
  PlayClock clock_;
  ShareOffer share_;
  std::optional<SharedMaze> onOffer_;
};

}  // namespace orbiline::desktop

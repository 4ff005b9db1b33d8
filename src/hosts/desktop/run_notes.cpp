/*
 * Turns what two watches report into title lines, saved bests and printed lines. The constructor
 * ties each watch to a callback on this object, and watchOn hands both to the host, so it has to
 * come before the run. Game figures go to the title until a game is finished, which leads on to
 * the bests file and the daily share text. An offered maze is held until the offer is withdrawn or
 * runEnded is called, whichever comes first.
 */
#include "hosts/desktop/run_notes.h"

#include <utility>

#include "hosts/desktop/locale_text.h"

namespace orbiline::desktop {

RunNotes::RunNotes(const Program& program, BestsFile bests, std::optional<DailyMaze> daily,
                   std::function<int()> second, bool shareLink, Out out)
    : bestsFile_(std::move(bests)),
      daily_(std::move(daily)),
      second_(std::move(second)),
      shareLink_(shareLink),
      out_(std::move(out)),
      clock_(program, [this](const std::optional<GameFigures>& g) { gameChanged(g); }),
      share_(program, [this](const std::optional<SharedMaze>& m) { shareChanged(m); }) {}

void RunNotes::watchOn(WatchedHost& host) {
  host.watch(clock_);
  host.watch(share_);
}

void RunNotes::gameChanged(const std::optional<GameFigures>& game) {
  if (!game) {
    out_.title("");
  } else if (!game->finished) {
    out_.title(figuresText(*game));
  } else {
    gameWon(*game);
  }
}

void RunNotes::gameWon(const GameFigures& game) {
  std::string trouble;
  // The file is read once and later wins use the copy in memory. With an empty path bests_ stays
  // unset, so the win is still announced, with no best beside it.
  if (!bests_ && !bestsFile_.path().empty()) bests_ = bestsFile_.load(trouble);
  if (!trouble.empty()) problem(trouble);
  bool newBest = false;
  const Best* best = nullptr;
  if (bests_) {
    newBest = bests_->offer(game, localDate());
    // Looked up after the offer, so that the text is built from the bests with this game already
    // considered.
    best = bests_->find(game.vertices, game.levels);
    trouble.clear();
    if (newBest && !bestsFile_.save(*bests_, trouble)) problem(trouble);
  }
  out_.title(endOfGameText(game, newBest, best));
  if (const std::optional<std::string> share = takeDailyShare(daily_, game)) {
    std::fprintf(out_.out, "%s\n", forTheLocale(*share).c_str());
    std::fflush(out_.out);
  }
}

void RunNotes::shareChanged(const std::optional<SharedMaze>& maze) {
  if (maze) {
    onOffer_ = maze;
  } else {
    tellShare();
  }
}

void RunNotes::runEnded() { tellShare(); }

void RunNotes::tellShare() {
  if (!onOffer_ || !shareLink_) return;
  const int second = second_();
  std::fprintf(out_.out, "This maze again: %s, or on the web page: %s\n",
               shareCommand(second, *onOffer_).c_str(), shareQuery(second, *onOffer_).c_str());
  std::fflush(out_.out);
  // Clearing the offer keeps runEnded from printing the same line a second time.
  onOffer_.reset();
}

void RunNotes::problem(const std::string& text) {
  std::fprintf(out_.err, "orbiline: %s\n", text.c_str());
}

}  // namespace orbiline::desktop

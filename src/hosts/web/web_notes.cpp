#include "hosts/web/web_notes.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "hosts/common/bests.h"

namespace orbiline {

namespace {

// The page side (web/page.js): the game's line, the bests' storage, today's
// maze.
// clang-format off
EM_JS(void, jsGameLine, (const char* text, int ended), {
  window.orbiline.gameLine(UTF8ToString(text), ended !== 0);
});
EM_JS(int, jsBestsLength, (), { return lengthBytesUTF8(window.orbiline.storedBests()); });
EM_JS(void, jsStoredBests, (char* out, int size), {
  stringToUTF8(window.orbiline.storedBests(), out, size);
});
EM_JS(int, jsStoreBests, (const char* text), {
  return window.orbiline.storeBests(UTF8ToString(text)) ? 1 : 0;
});
EM_JS(void, jsSetAsideBests, (const char* text, int line), {
  window.orbiline.setAsideBests(UTF8ToString(text), line);
});
EM_JS(int, jsDailyWanted, (), { return window.orbiline.dailyWanted ? 1 : 0; });
EM_JS(double, jsUnixSeconds, (), { return Date.now() / 1000; });
EM_JS(void, jsStartDaily, (const char* date, int second, int vertices, int levels), {
  window.orbiline.startDaily(UTF8ToString(date), second, vertices, levels);
});
EM_JS(void, jsDailyResult, (const char* text), { window.orbiline.dailyResult(UTF8ToString(text)); });
// clang-format on

// The bests the browser keeps; a text that is not bests is handed back to
// the page to keep aside, and the bests start afresh.
Bests storedBests() {
  const int length = jsBestsLength();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  jsStoredBests(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  int badLine = 0;
  if (std::optional<Bests> bests = Bests::read(text, &badLine)) return std::move(*bests);
  jsSetAsideBests(text.c_str(), badLine);
  return {};
}

}  // namespace

WebNotes::WebNotes(const Program& program, std::optional<DailyMaze> daily)
    : daily_(std::move(daily)),
      clock_(program, [this](const std::optional<GameFigures>& g) { gameChanged(g); }) {}

std::optional<DailyMaze> WebNotes::startDailyIfAsked() {
  if (!jsDailyWanted()) return std::nullopt;
  DailyMaze daily = dailyMazeAt(static_cast<std::int64_t>(std::floor(jsUnixSeconds())));
  jsStartDaily(daily.date.c_str(), daily.second, daily.vertices, daily.levels);
  return daily;
}

void WebNotes::gameChanged(const std::optional<GameFigures>& game) {
  if (!game) {
    jsGameLine("", 0);
  } else if (!game->finished) {
    jsGameLine(figuresText(*game).c_str(), 0);
  } else {
    gameWon(*game);
  }
}

void WebNotes::gameWon(const GameFigures& game) {
  // Read afresh at each win: another tab of the page may have kept a best
  // since.
  Bests bests = storedBests();
  const bool newBest = bests.offer(game, localDate());
  // Storage refused (a private window): the best holds for this page only,
  // and the line still says it.
  if (newBest) jsStoreBests(bests.text().c_str());
  jsGameLine(endOfGameText(game, newBest, bests.find(game.vertices, game.levels)).c_str(), 1);
  if (const std::optional<std::string> share = takeDailyShare(daily_, game)) {
    jsDailyResult(share->c_str());
  }
}

}  // namespace orbiline

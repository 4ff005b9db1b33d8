#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "hosts/common/maze_share.h"
#include "hosts/common/text_mirror.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_notes.h"
#include "shell/mode_sequencer.h"

namespace {

// clang-format off
EM_JS(void, jsRunEnded, (int status, const char* reason), {
  window.orbiline.ended(status, UTF8ToString(reason));
});
EM_JS(void, jsTextRow, (int row, const char* text, int length), {
  window.orbiline.textRow(row, UTF8ToString(text, length));
});
EM_JS(void, jsShareOffered, (int choice, int vertices, int levels), {
  window.orbiline.shareOffered(choice, vertices, levels);
});
EM_JS(void, jsShareWithdrawn, (), { window.orbiline.shareWithdrawn(); });
// clang-format on

void mirrorRow(int row, const std::string& text) {
  jsTextRow(row, text.data(), static_cast<int>(text.size()));
}

void offerShare(const std::optional<orbiline::SharedMaze>& offer) {
  if (offer) {
    jsShareOffered(offer->menuChoice, offer->vertexCount, offer->levelCount);
  } else {
    jsShareWithdrawn();
  }
}

}  // namespace

// The web page: the program on the page's host, with what the page shows
// beside the picture watched from the run: the text rows for a screen
// reader, whether the maze on the screen can be shared as a link, and a
// game's clock, moves and best.
int main() {
  try {
    // Today's maze fixes the clock's second, which the host reads from the
    // page's settings: asked for before the host is made.
    std::optional<orbiline::DailyMaze> daily = orbiline::WebNotes::startDailyIfAsked();
    orbiline::WebHost host;
    orbiline::Program program(host);
    orbiline::TextMirror text(program, mirrorRow);
    orbiline::ShareOffer share(program, offerShare);
    orbiline::WebNotes notes(program, std::move(daily));
    host.watch(text);
    host.watch(share);
    notes.watchOn(host);
    const int status = program.run();
    // The page tells a quit from a break, so it can say which.
    jsRunEnded(status, orbiline::endReasonName(program.endReason()));
    return status;
  } catch (const std::exception& e) {
    // Out of memory, as good as: the page says the program has stopped.
    jsRunEnded(1, e.what());
    return 1;
  }
}

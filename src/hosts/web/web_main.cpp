#include <emscripten.h>

#include <array>
#include <string>
#include <utility>

#include "hosts/common/maze_share.h"
#include "hosts/web/web_host.h"
#include "platform/screen.h"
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

// What the page shows beside the picture, read from the run after every
// frame: the text rows for a screen reader, and whether the maze on the
// screen can be shared as a link.
class PageWatch final : public orbiline::WebHost::FrameObserver {
 public:
  explicit PageWatch(orbiline::Program& program) : program_(program) {}

  void afterFrame() override {
    mirrorText();
    offerShare();
  }

 private:
  // Only the rows that changed, so the page's live region announces just
  // those.
  void mirrorText() {
    const orbiline::ScreenServices& screen = program_.pc().screen;
    for (int row = 1; row <= orbiline::kTextRows; ++row) {
      std::string text = screen.textRow(row);
      std::string& shown = rows_[static_cast<std::size_t>(row - 1)];
      if (text == shown) continue;
      shown = std::move(text);
      jsTextRow(row, shown.data(), static_cast<int>(shown.size()));
    }
  }

  void offerShare() {
    const orbiline::ProgramState& state = program_.state();
    const orbiline::RunGlance glance{state.menu.menuChoice, state.counts.vertexCount,
                                     state.counts.levelCount, program_.pc().random.draws()};
    switch (share_.look(glance)) {
      case orbiline::MazeShareWatch::Change::Offer:
        jsShareOffered(share_.offer()->menuChoice, share_.offer()->vertexCount,
                       share_.offer()->levelCount);
        break;
      case orbiline::MazeShareWatch::Change::Withdraw:
        jsShareWithdrawn();
        break;
      case orbiline::MazeShareWatch::Change::None:
        break;
    }
  }

  orbiline::Program& program_;
  std::array<std::string, orbiline::kTextRows> rows_;
  orbiline::MazeShareWatch share_;
};

}  // namespace

int main() {
  orbiline::WebHost host;
  orbiline::Program program(host);
  PageWatch watch(program);
  host.observeFrames(&watch);
  const int status = program.run();
  // The page tells a quit from a break, so it can say which.
  jsRunEnded(status, orbiline::endReasonName(program.endReason()));
  return status;
}

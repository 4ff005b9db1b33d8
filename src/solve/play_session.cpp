#include "solve/play_session.h"

#include <array>
#include <string>
#include <string_view>

#include "render/colours.h"

namespace orbiline {

namespace {

// The arrow keys move in maze directions, not screen directions: Right is
// always clockwise and Up always outward, wherever the cursor stands.
struct ArrowKey {
  std::string_view key;
  Direction direction;
};

constexpr std::array<ArrowKey, 4> kArrows{{{keys::kLeft, Counterclockwise},
                                           {keys::kRight, Clockwise},
                                           {keys::kUp, Outward},
                                           {keys::kDown, Inward}}};

}  // namespace

PlaySession::PlaySession(MazeRenderer& renderer, KeyboardServices& keyboard, PositionStack& stack,
                         Cell& cursor, PlayTally& tally)
    : renderer_(renderer), keyboard_(keyboard), stack_(stack), cursor_(cursor), tally_(tally) {}

void PlaySession::runPlaySession() {
  cursor_ = cellAt(0, 0);
  stack_.count = 0;
  centreReached_ = false;
  quitRequested_ = false;
  tally_ = {tally_.game + 1, false, 0, false, false};
  for (;;) {
    drawCursor();
    // Standing: the closed sides blink once per key poll until a key moves
    // the cursor.
    for (;;) {
      renderer_.drawWalls(cursor_, kWallColour);
      holdBlink();
      handlePlayKey();
      if (quitRequested_) {
        tally_.givenUp = true;
        return;
      }
      if (proposedCell_ != cursor_) break;
      renderer_.drawWalls(cursor_, kBackground);
      holdBlink();
    }
    // Leaving a cell turns it back into an empty maze cell.
    renderer_.unmarkCell(cursor_);
    cursor_ = proposedCell_;
    ++tally_.moves;
    // Past the innermost level there is no cell to draw the cursor into.
    if (centreReached_) {
      tally_.centreReached = true;
      return;
    }
  }
}

// Left to itself the loop would blink far faster than a display refreshes,
// so each half of the blink stays on the screen for a few refreshes; a key
// that comes meanwhile cuts the wait short, so the cursor answers at once.
void PlaySession::holdBlink() {
  for (int i = 0; i < kBlinkFrames && !keyboard_.keyWaiting(); ++i) {
    renderer_.screen().waitForRetrace();
  }
}

void PlaySession::handlePlayKey() {
  const Cell current = cursor_;
  proposedCell_ = current;
  const std::string key = keyboard_.pollKey();
  if (key.empty()) return;
  tally_.started = true;

  for (const ArrowKey& arrow : kArrows) {
    if (key != arrow.key || !isOpen(renderer_.grid(), current, arrow.direction)) continue;
    proposedCell_ = neighbour(renderer_.shape(), current, arrow.direction);
    // Only the goal cell's inner side leads past the innermost level.
    if (proposedCell_.level > renderer_.shape().maxLevel) centreReached_ = true;
    return;
  }
  if (key == keys::kEsc) {
    quitRequested_ = true;
  } else if (key == "S" || key == "s") {
    pushPosition();
  } else if (key == "R" || key == "r") {
    popPosition();
  }
}

void PlaySession::drawCursor() {
  // The outline in the fill's border colour closes the open sides too, so the
  // fill stays inside the cell; it then goes black, and the blink lights the
  // closed sides again.
  renderer_.drawOutline(cursor_, kMarkColour);
  const ScreenPoint centre = renderer_.centreOf(cursor_);
  renderer_.screen().floodFill(centre.x, centre.y, kMarkColour, kMarkColour);
  renderer_.drawOutline(cursor_, kBackground);
}

void PlaySession::pushPosition() {
  if (stack_.count > PositionStack::kPlayLimit) {
    renderer_.screen().beep();
    return;
  }
  stack_.push(cursor_.vertex);
  stack_.push(cursor_.level);
}

void PlaySession::popPosition() {
  if (stack_.count == 0) {
    renderer_.screen().beep();
    return;
  }
  // Taken as saved: the loop moves the cursor there however far away it is.
  proposedCell_.level = stack_.pop();
  proposedCell_.vertex = stack_.pop();
}

}  // namespace orbiline

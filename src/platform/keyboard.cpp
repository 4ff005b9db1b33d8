#include "platform/keyboard.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/costs.h"
#include "platform/numbers.h"

namespace orbiline {

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';

struct CellPosition {
  int row = 1;
  int column = 1;
};

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(kBlank) == text.npos; }

// The text item of an answer: blanks around it dropped; a leading quote mark
// runs to the next one (or the end), anything else to a comma.  nullopt when
// more than blanks follow the item, which the caller refuses.
std::optional<std::string> textItem(std::string_view answer) {
  const std::string_view text = trimBlanks(answer);
  if (!text.empty() && text.front() == kQuote) {
    const std::size_t close = text.find(kQuote, 1);
    if (close == text.npos) return std::string(text.substr(1));
    if (!onlyBlanks(text.substr(close + 1))) return std::nullopt;
    return std::string(text.substr(1, close - 1));
  }
  // The text is trimmed, so a comma always has something other than blanks
  // (itself) after the item.
  if (text.find(kComma) != text.npos) return std::nullopt;
  return std::string(text);
}

enum class Verdict { Accepted, Redo, Overflow };

struct IntegerAnswer {
  Verdict verdict = Verdict::Redo;
  std::int16_t value = 0;
};

// An answer to a numeric question: one number in the interpreter's syntax
// with nothing but blanks after it, rounded half away from zero.
IntegerAnswer integerAnswer(std::string_view answer) {
  const std::string_view text = trimBlanks(answer);
  if (!text.empty() && text.front() == kQuote) return {Verdict::Redo, 0};
  const NumberScan scan = scanNumber(text);
  // A number that does not fit is reported as such whichever conversion
  // fails, and before anything is said about what follows it.
  const std::optional<std::int16_t> rounded =
      scan.overflow ? std::nullopt : roundHalfAway(scan.value);
  if (!rounded) return {Verdict::Overflow, 0};
  if (!onlyBlanks(text.substr(scan.length))) return {Verdict::Redo, 0};
  return {Verdict::Accepted, *rounded};
}

// Only printable ASCII goes into an answer: the font has nothing else, and a
// control code in the text would mean something to no one.
bool isPrintable(const std::string& key) {
  return key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
}

// One answer being typed.  The line is kept with the screen cell of each of
// its characters, because a long answer wraps and the screen may scroll under
// it: cells_[k] is where character k stands, and cells_[line_.size()] the
// cell just past the end, where the next character goes.  The cells stay
// known when the line shrinks, so cells the line has held are rewritten in
// place; only a character that takes the line beyond its longest so far is
// printed as text, so only that growth wraps or scrolls the screen, and
// typing again over a wrap already made does not scroll the screen again.
class LineEditor {
 public:
  LineEditor(KeyboardServices& keyboard, ScreenServices& screen, Speaker& speaker)
      : keyboard_(keyboard), screen_(screen), speaker_(speaker) {
    cells_.push_back(cursor());
  }

  // Edits until Enter; returns the line as typed, the cursor at its end.
  std::string edit() {
    for (;;) {
      const std::string key = awaitKey();
      if (key == keys::kEnter) break;
      if (key == keys::kCtrlC) breakRun();
      handle(key);
    }
    moveTo(endCell());
    return line_;
  }

 private:
  // The typing position shows as an inverted block only while the editor
  // waits, so the block never lies under a character being drawn.
  std::string awaitKey() {
    moveTo(cells_[position_]);
    screen_.toggleTypingBlock();
    std::string key;
    while (key.empty()) key = keyboard_.pollKey();
    screen_.toggleTypingBlock();
    return key;
  }

  // Every key but Enter and Ctrl-C; a key with no use here chirps, so the
  // typist hears that it was refused rather than wondering.
  void handle(const std::string& key) {
    if (isPrintable(key)) {
      insert(key[0]);
    } else if (key == keys::kBackspace) {
      if (position_ > 0) remove(--position_);
    } else if (key == keys::kDel) {
      if (position_ < line_.size()) remove(position_);
    } else if (key == keys::kLeft) {
      if (position_ > 0) --position_;
    } else if (key == keys::kRight) {
      if (position_ < line_.size()) ++position_;
    } else if (key == keys::kHome) {
      position_ = 0;
    } else if (key == keys::kEnd) {
      position_ = line_.size();
    } else if (key == keys::kEsc) {
      eraseLine();
    } else {
      speaker_.chirp();
    }
  }

  // Insert mode: the rest of the line moves one cell to the right.
  void insert(char ch) {
    if (line_.size() >= KeyboardServices::kMaxAnswer) {
      speaker_.chirp();
      return;
    }
    line_.insert(position_, 1, ch);
    // Past its longest the line needs a new cell, and printing its new last
    // character there finds it; within it the cells are all known.
    const bool longest = cells_.size() <= line_.size();
    if (longest) growByOneCell();
    rewrite(position_, longest ? line_.size() - 1 : line_.size());
    ++position_;
  }

  // The rest of the line moves one cell to the left; the cell the last
  // character left is blanked, so no removed character lingers.
  void remove(std::size_t index) {
    line_.erase(index, 1);
    rewrite(index, line_.size());
    putCell(cells_[line_.size()], kBlank);
  }

  // Esc: blank every cell of the line and start again where it began.
  void eraseLine() {
    for (std::size_t k = 0; k < line_.size(); ++k) putCell(cells_[k], kBlank);
    line_.clear();
    position_ = 0;
  }

  // The new last character is printed as text at the end cell, so the screen
  // ends the line after column 40 and scrolls on the bottom rows exactly as
  // for any printed text; the cells already recorded follow the scroll.
  void growByOneCell() {
    const CellPosition end = cells_.back();
    moveTo(end);
    screen_.printText(std::string_view(&line_.back(), 1));
    if (end.column == kTextColumns && end.row >= kTextRows - 1) followScroll();
    cells_.push_back(cursor());
  }

  // A line end on row 24 or 25 scrolls rows 1 to 24 up by one; row 25 stays.
  void followScroll() {
    for (CellPosition& cell : cells_) {
      if (cell.row < kTextRows) --cell.row;
    }
  }

  // Characters first..last-1 are drawn again into the cells they now occupy.
  void rewrite(std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) putCell(cells_[k], line_[k]);
  }

  void putCell(CellPosition cell, char ch) {
    const CellPosition onScreen = clamped(cell);
    screen_.putCharacterAt(onScreen.row, onScreen.column, ch);
  }

  // *Break* goes to the start of the row after the answer, then the run ends.
  [[noreturn]] void breakRun() {
    moveTo(endCell());
    if (screen_.cursorColumn() != 1) screen_.printText("", true);
    screen_.printText("*Break*");
    throw RunEnded(EndReason::Break);
  }

  // The bookkeeping keeps every cell on the screen (a line of 255 characters
  // spans at most eight rows); the clamp makes sure whatever happens.
  static CellPosition clamped(CellPosition cell) {
    return {std::clamp(cell.row, 1, kTextRows), std::clamp(cell.column, 1, kTextColumns)};
  }

  void moveTo(CellPosition cell) {
    const CellPosition onScreen = clamped(cell);
    screen_.moveTextCursor(onScreen.row, onScreen.column);
  }

  CellPosition endCell() const { return cells_[line_.size()]; }

  CellPosition cursor() const { return {screen_.cursorRow(), screen_.cursorColumn()}; }

  KeyboardServices& keyboard_;
  ScreenServices& screen_;
  Speaker& speaker_;
  std::string line_;
  std::vector<CellPosition> cells_;
  std::size_t position_ = 0;
};

}  // namespace

KeyboardServices::KeyboardServices(KeyQueue& keys, VirtualClock& clock, ScreenServices& screen,
                                   Speaker& speaker, Host& host)
    : keys_(keys), clock_(clock), screen_(screen), speaker_(speaker), host_(host) {}

std::string KeyboardServices::pollKey() {
  if (!keyWaiting()) return "";
  std::string key = *keys_.pop();
  if (key == keys::kCtrlC) speaker_.silence();
  return key;
}

bool KeyboardServices::keyWaiting() {
  // Each look costs time, so a program waiting for a key lets virtual time
  // (and the frames) run on; an empty queue is the host's chance to type.
  clock_.charge(costs::kPoll);
  if (keys_.empty()) {
    if (const std::optional<EndReason> reason = host_.idlePoll(clock_.now(), keys_)) {
      throw RunEnded(*reason);
    }
  }
  return !keys_.empty();
}

std::string KeyboardServices::editAnswer(std::string_view prompt, bool questionMark,
                                         bool stayOnLine) {
  std::string shown(prompt);
  if (questionMark) shown += "? ";
  screen_.printText(shown);
  std::string line = LineEditor(*this, screen_, speaker_).edit();
  if (!stayOnLine) screen_.printText("", true);
  return line;
}

void KeyboardServices::redoFromStart() { screen_.printText("?Redo from start", true); }

std::string KeyboardServices::readLine(std::string_view prompt, bool questionMark,
                                       bool stayOnLine) {
  for (;;) {
    if (std::optional<std::string> item = textItem(editAnswer(prompt, questionMark, stayOnLine))) {
      return *item;
    }
    redoFromStart();
  }
}

std::int16_t KeyboardServices::readInteger(std::string_view prompt, bool questionMark,
                                           bool stayOnLine) {
  for (;;) {
    const IntegerAnswer answer = integerAnswer(editAnswer(prompt, questionMark, stayOnLine));
    if (answer.verdict == Verdict::Accepted) return answer.value;
    if (answer.verdict == Verdict::Overflow) screen_.printText("Overflow", true);
    redoFromStart();
  }
}

}  // namespace orbiline

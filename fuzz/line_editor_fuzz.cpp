// Feeds arbitrary key strings to the line editor behind readLine and
// readInteger and checks it against a model written here as plainly as
// possible: the line as a string with a typing position, and the text screen
// as a 25 x 40 grid printed to with the rules of printed text (a full row ends
// its line, a line end on rows 24 and 25 scrolls rows 1-24).
//
// The model needs no knowledge of how the editor keeps its cells: an answer
// that once reached `longest` characters has, in effect, printed that many
// characters from where it started (the growth is what wraps and scrolls),
// and every cell it has vacated since is blank.  So after each answer, and at
// the end of the run, the whole text grid, the cursor and every pixel must be
// what printing gives, the answers must come in the model's order, the run
// must end by Ctrl-C or by running out of keys, and every refused key chirps.
//
// Input: byte 0 the cursor row, byte 1 the column, byte 2 the flags
// (stayOnLine, question mark, readInteger instead of readLine), byte 3 the
// prompt's length; every further byte is one key (see keyFor).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "platform/virtual_pc.h"

namespace {

using orbiline::kTextColumns;
using orbiline::kTextRows;
namespace keys = orbiline::keys;

constexpr std::size_t kMaxAnswer = 255;
constexpr double kPauseSeconds = 0.05;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "line editor fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Printable bytes are themselves and control bytes (Enter, Backspace, Tab,
// Esc, Ctrl-C among them) are sent as they are; the bytes from 127 up pick
// the keys without a character code, a pause, or an odd key the editor must
// refuse.
std::optional<std::string> keyFor(std::uint8_t byte) {
  if (byte < 0x7f) return std::string(1, static_cast<char>(byte));
  static constexpr std::array<std::string_view, 24> kNamed = {keys::kLeft,
                                                              keys::kRight,
                                                              keys::kHome,
                                                              keys::kEnd,
                                                              keys::kDel,
                                                              keys::kLeft,
                                                              keys::kRight,
                                                              keys::kDel,
                                                              keys::kUp,
                                                              keys::kDown,
                                                              keys::kPgUp,
                                                              keys::kPgDn,
                                                              keys::kIns,
                                                              keys::kFunctionKeys[0],
                                                              keys::kFunctionKeys[1],
                                                              keys::kFunctionKeys[2],
                                                              keys::kFunctionKeys[3],
                                                              keys::kFunctionKeys[4],
                                                              keys::kFunctionKeys[5],
                                                              keys::kFunctionKeys[6],
                                                              keys::kFunctionKeys[7],
                                                              keys::kFunctionKeys[8],
                                                              keys::kFunctionKeys[9],
                                                              "\x7f"};
  const std::size_t index = byte - 0x7f;
  if (index < kNamed.size()) return std::string(kNamed[index]);
  if (index == kNamed.size()) return std::nullopt;  // a pause
  // An unknown scan code, or a lone byte beyond ASCII.
  if (byte % 2 == 0) return keys::extended(byte);
  return std::string(1, static_cast<char>(byte));
}

// ---------------------------------------------------------------------------
// The screen model: the text grid and the cursor, nothing else.  A cell marked
// `old` still holds the text put there before the run, which lives only in
// the pixels (see the set-up below).

struct TextScreen {
  std::array<std::array<char, kTextColumns>, kTextRows> cells{};
  std::array<std::array<bool, kTextColumns>, kTextRows> old{};
  int row = 1;
  int column = 1;

  void endLine() {
    column = 1;
    if (row >= kTextRows - 1) {
      for (int r = 0; r < kTextRows - 2; ++r) cells[r] = cells[r + 1], old[r] = old[r + 1];
      cells[kTextRows - 2].fill(' ');
      old[kTextRows - 2].fill(false);
      row = kTextRows - 1;
    } else {
      ++row;
    }
  }
  void put(char ch) {
    cells[row - 1][column - 1] = ch;
    old[row - 1][column - 1] = false;
    if (++column > kTextColumns) endLine();
  }
  void print(std::string_view text, bool lineEnd = false) {
    for (char ch : text) put(ch);
    if (lineEnd) endLine();
  }
};

// ---------------------------------------------------------------------------
// The editor model.

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text item of an answer, or nullopt for "?Redo from start".
std::optional<std::string> itemOf(std::string_view answer) {
  const std::string_view text = trimmed(answer);
  if (!text.empty() && text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == text.npos) return std::string(text.substr(1));
    if (!trimmed(text.substr(close + 1)).empty()) return std::nullopt;
    return std::string(text.substr(1, close - 1));
  }
  if (text.find(',') != text.npos) return std::nullopt;
  return std::string(text);
}

struct Verdict {
  bool overflow = false;
  std::optional<std::int16_t> value;  // nullopt: refused
};

Verdict numberOf(std::string_view answer) {
  const std::string_view text = trimmed(answer);
  if (!text.empty() && text[0] == '"') return {};
  const orbiline::NumberScan scan = orbiline::scanNumber(text);
  // Too large for either conversion is an overflow, whatever follows.
  if (scan.overflow) return {true, std::nullopt};
  const std::optional<std::int16_t> rounded = orbiline::roundHalfAway(scan.value);
  if (!rounded) return {true, std::nullopt};
  if (!trimmed(text.substr(scan.length)).empty()) return {};
  return {false, rounded};
}

struct Setup {
  int row = 1;
  int column = 1;
  bool stayOnLine = false;
  bool questionMark = false;
  bool integer = false;
  std::string prompt;
};

// What the editor must do with the keys, answer by answer.
class Model {
 public:
  Model(const Setup& setup, const TextScreen& start) : setup_(setup), screen_(start) {
    startAnswer();
  }

  // Feeds one key; false once the run has ended (Ctrl-C).
  bool key(const std::string& k) {
    if (k == keys::kEnter) {
      enter();
    } else if (k == keys::kCtrlC) {
      screen_ = shown();
      if (screen_.column != 1) screen_.endLine();
      screen_.print("*Break*");
      broke_ = true;
      return false;
    } else if (k.size() == 1 && k[0] >= ' ' && k[0] <= '~') {
      if (line_.size() >= kMaxAnswer) {
        ++chirps_;
      } else {
        line_.insert(position_++, 1, k[0]);
        longest_ = std::max(longest_, line_.size());
      }
    } else if (k == keys::kBackspace) {
      if (position_ > 0) line_.erase(--position_, 1);
    } else if (k == keys::kDel) {
      if (position_ < line_.size()) line_.erase(position_, 1);
    } else if (k == keys::kLeft) {
      if (position_ > 0) --position_;
    } else if (k == keys::kRight) {
      if (position_ < line_.size()) ++position_;
    } else if (k == keys::kHome) {
      position_ = 0;
    } else if (k == keys::kEnd) {
      position_ = line_.size();
    } else if (k == keys::kEsc) {
      line_.clear();
      position_ = 0;
    } else {
      ++chirps_;
    }
    return true;
  }

  // The screen as it stands, the cursor where the editor puts it while it
  // waits (on the typing position), or after the answer once it is taken.
  TextScreen shown(bool atTypingPosition = false) const {
    TextScreen s = answerStart_;
    struct Placed {
      int row, column, scrolls;
    };
    std::vector<Placed> placed;
    int scrolls = 0;
    for (std::size_t k = 0; k <= longest_; ++k) {
      placed.push_back({s.row, s.column, scrolls});
      if (k == longest_) break;
      const bool scrolling = s.column == kTextColumns && s.row >= kTextRows - 1;
      s.put(k < line_.size() ? line_[k] : ' ');
      scrolls += scrolling;
    }
    const Placed at = placed[atTypingPosition ? position_ : line_.size()];
    s.row = at.row == kTextRows ? at.row : at.row - (scrolls - at.scrolls);
    s.column = at.column;
    return s;
  }

  bool broke() const { return broke_; }
  int chirps() const { return chirps_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::int16_t>& numbers() const { return numbers_; }
  // The screen after the last answer taken (or the break).
  const TextScreen& settled() const { return screen_; }
  // The screen right after answer k was taken.
  const TextScreen& afterAnswer(std::size_t k) const { return afterAnswer_[k]; }

 private:
  void startAnswer() {
    screen_.print(setup_.prompt);
    if (setup_.questionMark) screen_.print("? ");
    answerStart_ = screen_;
    line_.clear();
    position_ = 0;
    longest_ = 0;
  }

  void enter() {
    screen_ = shown();
    if (!setup_.stayOnLine) screen_.endLine();
    bool accepted = false;
    if (setup_.integer) {
      const Verdict verdict = numberOf(line_);
      if (verdict.overflow) screen_.print("Overflow", true);
      if (verdict.value) numbers_.push_back(*verdict.value), accepted = true;
    } else if (std::optional<std::string> item = itemOf(line_)) {
      lines_.push_back(*item);
      accepted = true;
    }
    if (!accepted) screen_.print("?Redo from start", true);
    if (accepted) afterAnswer_.push_back(screen_);
    // The editor asks again at once after a refusal, and the caller asks
    // the next question at once after an answer, from where the cursor is.
    if (!accepted) startAnswer();
    if (accepted) startAnswer();
  }

  Setup setup_;
  TextScreen screen_;
  TextScreen answerStart_;
  std::string line_;
  std::size_t position_ = 0;
  std::size_t longest_ = 0;
  bool broke_ = false;
  int chirps_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::int16_t> numbers_;
  std::vector<TextScreen> afterAnswer_;
};

// ---------------------------------------------------------------------------
// Comparing the editor's screen with the model's.

// The text the screen services hold: what was printed, blank where only the
// old text is.
bool sameText(const orbiline::ScreenServices& screen, const TextScreen& model) {
  for (int r = 1; r <= kTextRows; ++r) {
    std::string expected(kTextColumns, ' ');
    for (int c = 0; c < kTextColumns; ++c) {
      if (!model.old[r - 1][c]) expected[c] = model.cells[r - 1][c];
    }
    expected.erase(expected.find_last_not_of(' ') + 1);
    if (screen.textRow(r) != expected) return false;
  }
  return true;
}

// The picture of a text grid: every cell's glyph in colour 3 on colour 0,
// the typing block's cell (if any) inverted.  Kept out of the coverage
// instrumentation: it is the checker, not the code under test, and it runs
// over all 64,000 pixels.
__attribute__((no_sanitize("coverage"))) void drawText(
    const std::array<std::array<char, kTextColumns>, kTextRows>& cells, int blockRow,
    int blockColumn, orbiline::Picture& picture) {
  for (int r = 1; r <= kTextRows; ++r) {
    for (int c = 1; c <= kTextColumns; ++c) {
      const orbiline::Glyph& glyph = orbiline::glyphFor(cells[r - 1][c - 1]);
      const int invert = (r == blockRow && c == blockColumn) ? 3 : 0;
      for (int dy = 0; dy < orbiline::kCellSize; ++dy) {
        for (int dx = 0; dx < orbiline::kCellSize; ++dx) {
          const int ink = ((glyph[dy] >> (7 - dx)) & 1) ? 3 : 0;
          const int x = (c - 1) * orbiline::kCellSize + dx;
          const int y = (r - 1) * orbiline::kCellSize + dy;
          picture.pixels[y * orbiline::kScreenWidth + x] = static_cast<std::uint8_t>(ink ^ invert);
        }
      }
    }
  }
}

void checkCursor(const orbiline::ScreenServices& screen) {
  check(screen.cursorRow() >= 1 && screen.cursorRow() <= kTextRows, "cursor row off the screen");
  check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kTextColumns,
        "cursor column off the screen");
}

void checkText(const orbiline::ScreenServices& screen, const TextScreen& model) {
  checkCursor(screen);
  check(screen.cursorRow() == model.row && screen.cursorColumn() == model.column,
        "cursor not where the model puts it");
  check(sameText(screen, model), "text grid differs from the model");
}

void checkPicture(const orbiline::ScreenServices& screen, const TextScreen& model, bool waiting) {
  static orbiline::Picture expected;
  drawText(model.cells, waiting ? model.row : 0, waiting ? model.column : 0, expected);
  check(expected.pixels == screen.picture().pixels, "pixels do not show the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 4;
  Setup setup;
  if (size >= kHeader) {
    setup.row = 1 + data[0] % kTextRows;
    setup.column = 1 + data[1] % kTextColumns;
    setup.stayOnLine = (data[2] & 1) != 0;
    setup.questionMark = (data[2] & 2) != 0;
    setup.integer = (data[2] & 4) != 0;
    const std::string_view words = "Your choice (0-3): Vertices (3-61) ";
    for (int k = 0; k < data[3] % 96; ++k) setup.prompt += words[k % words.size()];
  }

  std::vector<orbiline::ScriptStep> script;
  std::vector<std::string> typed;
  std::vector<std::size_t> stepOf;  // the script step of each key typed
  std::size_t pauses = 0;
  for (std::size_t i = std::min(size, kHeader); i < size; ++i) {
    if (std::optional<std::string> k = keyFor(data[i])) {
      stepOf.push_back(script.size());
      script.push_back({orbiline::ScriptStep::Kind::Key, *k, 0.0});
      typed.push_back(*k);
    } else {
      script.push_back({orbiline::ScriptStep::Kind::Pause, {}, kPauseSeconds});
      ++pauses;
    }
  }

  // A key costs at most a few tenths of a virtual second (a chirp is two
  // ticks, a rewrite of the whole answer 256 characters, a refusal a few
  // printed rows): one second a key is a bound the editor can reach only by
  // looping without taking keys.
  orbiline::HeadlessHost::Options options;
  options.idleSeconds = 0.01;
  options.limitSeconds = 10.0 + static_cast<double>(typed.size()) + kPauseSeconds * pauses;
  orbiline::HeadlessHost host(options, script);
  orbiline::VirtualPc pc(host);
  orbiline::ScreenServices& screen = pc.screen;
  screen.enterGraphicsMode();
  screen.setColours(0, 1);
  screen.clearScreen();

  // Old text everywhere, so an editor that clears or draws beyond its answer
  // shows it.  It goes straight into the pixels, as text drawn by anyone but
  // the screen services would: drawing it cell by cell through them would
  // cost more than the whole run.
  TextScreen start;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      start.cells[r][c] = static_cast<char>('a' + (r * 7 + c) % 26);
      start.old[r][c] = true;
    }
  }
  static const orbiline::Picture oldText = [&start] {
    orbiline::Picture p;
    drawText(start.cells, 0, 0, p);
    return p;
  }();
  pc.picture.pixels = oldText.pixels;
  screen.moveTextCursor(setup.row, setup.column);
  start.row = setup.row;
  start.column = setup.column;

  Model model(setup, start);
  std::size_t keysUsed = 0;
  for (const std::string& k : typed) {
    ++keysUsed;
    if (!model.key(k)) break;
  }

  orbiline::FrameFunction frames;
  host.watch(frames);
  frames.call = [&screen](const orbiline::Picture&, std::int64_t) { checkCursor(screen); };

  std::size_t answers = 0;
  const std::size_t expected = setup.integer ? model.numbers().size() : model.lines().size();
  orbiline::KeyboardServices& keyboard = pc.keyboard;
  try {
    for (;;) {
      if (setup.integer) {
        const std::int16_t value =
            keyboard.readInteger(setup.prompt, setup.questionMark, setup.stayOnLine);
        check(answers < expected, "an answer the model refused");
        check(value == model.numbers()[answers], "number differs from the model");
      } else {
        const std::string line =
            keyboard.readLine(setup.prompt, setup.questionMark, setup.stayOnLine);
        check(line.size() <= kMaxAnswer, "answer longer than 255 characters");
        check(answers < expected, "an answer the model refused");
        check(line == model.lines()[answers], "answer differs from the model");
      }
      checkText(screen, model.afterAnswer(answers));
      ++answers;
    }
  } catch (const orbiline::RunEnded& end) {
    check(answers == expected, "fewer answers than the model");
    if (model.broke()) {
      check(end.reason() == orbiline::EndReason::Break, "Ctrl-C did not end the run by a break");
      check(host.pendingSteps() == script.size() - stepOf[keysUsed - 1] - 1,
            "keys taken after the break");
      checkText(screen, model.settled());
      checkPicture(screen, model.settled(), false);
    } else {
      check(end.reason() == orbiline::EndReason::Idle, "the run ended other than by running out");
      checkText(screen, model.shown(true));
      checkPicture(screen, model.shown(true), true);
    }
  }

  int chirps = 0;
  for (const auto& tone : host.tones()) chirps += tone.hz == orbiline::Speaker::kChirpHighHz;
  check(chirps == model.chirps(), "chirps differ from the model");
  return 0;
}

#include "platform/screen.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/costs.h"
#include "platform/font.h"

namespace orbiline {

namespace {

constexpr int kLastX = kScreenWidth - 1;
constexpr int kLastY = kScreenHeight - 1;

// Each of the 256 possible glyph rows as the eight pixels it puts on the
// screen (bit 7 leftmost): ink colour 3, the rest 0.  A character is then
// eight copies of eight bytes.
constexpr std::array<std::array<std::uint8_t, kCellSize>, 256> kGlyphRows = [] {
  std::array<std::array<std::uint8_t, kCellSize>, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kCellSize; ++x) rows[bits][x] = ((bits >> (7 - x)) & 1) ? 3 : 0;
  }
  return rows;
}();

// Whether any of the `count` bytes from `p` differs from `value`, eight at a
// time: the fill asks this of every span it paints, most of them long.
bool anyDiffers(const std::uint8_t* p, int count, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + k, sizeof word);
    if (word != pattern) return true;
  }
  for (; k < count; ++k) {
    if (p[k] != value) return true;
  }
  return false;
}

// 2^32 / M rounded up, for every major length M a line on the screen can
// have (0 for a single point, which takes no minor step).
constexpr std::array<std::uint64_t, kScreenWidth> kStepReciprocal = [] {
  std::array<std::uint64_t, kScreenWidth> r{};
  for (std::uint64_t m = 1; m < r.size(); ++m) r[m] = ((std::uint64_t{1} << 32) + m - 1) / m;
  return r;
}();

// Where a line stands between two chunks.  Pixel k lies
// floor((floor(M/2) + k*m) / M) minor steps from the start; `minorSteps` is
// (floor(M/2) + k*m) * ceil(2^32/M), that quotient in 32.32 fixed point.  Its
// excess over the true quotient is below (floor(M/2) + k*m) / 2^32 < 2^-15,
// while a quotient's fraction is at most 1 - 1/M < 1 - 2^-9, so the whole
// part is exact for every pixel of every line on this screen.  Each pixel
// then costs an addition, with no branch to mispredict on the short wall
// lines of a maze, whose steps follow a different pattern on every line.
struct LineWalk {
  int at;  // index of the next pixel, not counting its minor steps
  std::uint64_t minorSteps;
  std::uint64_t minorPerPixel;
  int majorStep, minorStep;
};

LineWalk startLine(int at, int major, int minor, int majorStep, int minorStep) {
  const std::uint64_t reciprocal = kStepReciprocal[static_cast<std::size_t>(major)];
  return LineWalk{at, static_cast<std::uint64_t>(major / 2) * reciprocal,
                  static_cast<std::uint64_t>(minor) * reciprocal, majorStep, minorStep};
}

// Sets the next `count` pixels of the line; true when any of them changed.
// The index may leave the screen after the last pixel; it is never used then.
bool plotLine(std::uint8_t* pixels, LineWalk& walk, int count, std::uint8_t value) {
  unsigned differs = 0;
  std::uint64_t steps = walk.minorSteps;
  int at = walk.at;
  for (int k = 0; k < count; ++k) {
    const int index = at + static_cast<int>(steps >> 32) * walk.minorStep;
    differs |= pixels[index] ^ value;
    pixels[index] = value;
    steps += walk.minorPerPixel;
    at += walk.majorStep;
  }
  walk.at = at;
  walk.minorSteps = steps;
  return differs != 0;
}

int clampX(int x) { return std::clamp(x, 0, kLastX); }
int clampY(int y) { return std::clamp(y, 0, kLastY); }
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

ScreenServices::ScreenServices(Picture& picture, VirtualClock& clock, Speaker& speaker, Host& host)
    : picture_(picture), clock_(clock), speaker_(speaker), host_(host) {
  for (auto& row : text_) row.fill(' ');
  // The fill's whole working storage, once: a fill must never allocate, and
  // kFillStackLimit is the most it can ever need.
  fillStack_.reserve(kFillStackLimit);
}

// ---------------------------------------------------------------------------
// Modes and colours

void ScreenServices::enterGraphicsMode() {
  clock_.charge(costs::kStatement);
  // Setting the mode that is already set keeps the picture; only a real
  // switch from the text screen starts from a cleared one.
  if (graphics_) return;
  graphics_ = true;
  host_.enterGraphics();
  clock_.charge(costs::kClear);
  clearPicture();
}

void ScreenServices::restoreTextMode() {
  clock_.charge(costs::kStatement);
  // The terminal is the user's own: we hand it back as it was rather than
  // clearing it, so what was on it before the program stays readable.
  if (!graphics_) return;
  graphics_ = false;
  host_.leaveGraphics();
}

void ScreenServices::setColours(int background, int palette) {
  clock_.charge(costs::kStatement);
  picture_.background = background;
  picture_.palette = palette % 2 != 0 ? 1 : 0;
  ++picture_.version;
}

void ScreenServices::clearScreen() {
  clock_.charge(costs::kStatement);
  clock_.charge(costs::kClear);
  clearPicture();
}

void ScreenServices::hideKeyLegend() {
  // The 40-column graphics screen never shows a key legend: row 25 is the
  // program's own already.  The call stays so the program keeps its order of
  // statements, and it costs what any statement costs.
  clock_.charge(costs::kStatement);
}

void ScreenServices::beep() {
  clock_.charge(costs::kStatement);
  speaker_.beep();
}

void ScreenServices::waitForRetrace(int frames) { clock_.holdFrames(frames); }

// Pixels, text grid and cursor back to the state of a freshly set mode.
void ScreenServices::clearPicture() {
  picture_.pixels.fill(0);
  ++picture_.version;
  for (auto& row : text_) row.fill(' ');
  row_ = 1;
  column_ = 1;
}

void ScreenServices::setPixel(int x, int y, int colour) {
  auto& p = picture_.pixels[y * kScreenWidth + x];
  const auto value = static_cast<std::uint8_t>(colour);
  // Only a real change bumps the version, so a host can tell an unchanged
  // picture from a changed one.
  if (p == value) return;
  p = value;
  ++picture_.version;
}

// ---------------------------------------------------------------------------
// Text

void ScreenServices::moveTextCursor(int row, int column, std::optional<bool> visible) {
  clock_.charge(costs::kStatement);
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
  if (visible) cursorVisible_ = *visible;
}

void ScreenServices::printText(std::string_view text, bool endLine) {
  clock_.charge(costs::kStatement);
  printCharacters(text);
  if (endLine) this->endLine();
}

void ScreenServices::printNumber(int n) {
  clock_.charge(costs::kStatement);
  // The sign position is a blank for numbers that are not negative, and the
  // trailing blank wipes the digit a shorter number printed over a longer one
  // no longer reaches.
  // Formatted in place: the countdown prints one number per passage carved.
  char text[16];
  text[0] = n < 0 ? '-' : ' ';
  const long long magnitude = std::llabs(static_cast<long long>(n));
  char* end = std::to_chars(text + 1, text + sizeof text - 1, magnitude).ptr;
  *end++ = ' ';
  printCharacters(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void ScreenServices::printTab(int column) {
  clock_.charge(costs::kStatement);
  tabTo(std::clamp(column, 1, kTextColumns));
}

void ScreenServices::tabTo(int column) {
  const int at = graphics_ ? column_ : terminalColumn_;
  if (at > column) endLine();
  const int from = graphics_ ? column_ : terminalColumn_;
  printCharacters(std::string(static_cast<std::size_t>(column - from), ' '));
}

void ScreenServices::printCharacters(std::string_view text) {
  for (const char ch : text) putCharacter(ch);
}

void ScreenServices::putCharacter(char ch) {
  clock_.charge(costs::kCharacter);
  if (!graphics_) {
    host_.writeTerminal(std::string_view(&ch, 1));
    ++terminalColumn_;
    return;
  }
  drawGlyph(row_, column_, ch);
  text_[row_ - 1][column_ - 1] = ch;
  // A full row ends its line at once, not when the next character comes, so
  // a 40-character row followed by a line end leaves an empty row.
  if (++column_ > kTextColumns) endLine();
}

void ScreenServices::drawGlyph(int row, int column, char ch) {
  const Glyph& glyph = glyphFor(ch);
  auto* cell =
      picture_.pixels.data() + (row - 1) * kCellSize * kScreenWidth + (column - 1) * kCellSize;
  for (const std::uint8_t bits : glyph) {
    std::copy_n(kGlyphRows[bits].begin(), kCellSize, cell);
    cell += kScreenWidth;
  }
  ++picture_.version;
}

void ScreenServices::endLine() {
  if (!graphics_) {
    host_.writeTerminal("\n");
    terminalColumn_ = 1;
    return;
  }
  column_ = 1;
  if (row_ >= kScrollRows) {
    scrollUp();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
}

void ScreenServices::scrollUp() {
  // Rows 1-24 move up one text row; row 25 stays where it is, so a status
  // line there survives any amount of printing above it.
  clock_.charge(costs::kClear);
  constexpr int kRowBytes = kScreenWidth * kCellSize;
  constexpr int kScrolledBytes = kRowBytes * kScrollRows;
  auto* pixels = picture_.pixels.data();
  std::copy(pixels + kRowBytes, pixels + kScrolledBytes, pixels);
  std::fill(pixels + kScrolledBytes - kRowBytes, pixels + kScrolledBytes, std::uint8_t{0});
  ++picture_.version;
  std::copy(text_.begin() + 1, text_.begin() + kScrollRows, text_.begin());
  text_[kScrollRows - 1].fill(' ');
}

void ScreenServices::toggleTypingBlock() {
  clock_.charge(costs::kCharacter);
  if (!graphics_) return;
  const int left = (column_ - 1) * kCellSize;
  const int top = (row_ - 1) * kCellSize;
  for (int y = top; y < top + kCellSize; ++y) {
    for (int x = left; x < left + kCellSize; ++x) setPixel(x, y, pixel(x, y) ^ 3);
  }
}

void ScreenServices::putCharacterAt(int row, int column, char ch) {
  clock_.charge(costs::kCharacter);
  if (!graphics_) return;
  row = std::clamp(row, 1, kTextRows);
  column = std::clamp(column, 1, kTextColumns);
  drawGlyph(row, column, ch);
  text_[row - 1][column - 1] = ch;
}

char ScreenServices::textAt(int row, int column) const {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return ' ';
  return text_[row - 1][column - 1];
}

std::string ScreenServices::textRow(int row) const {
  if (row < 1 || row > kTextRows) return {};
  const auto& cells = text_[row - 1];
  std::string text(cells.begin(), cells.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// ---------------------------------------------------------------------------
// Lines

void ScreenServices::drawLine(int x1, int y1, int x2, int y2, int colour) {
  clock_.charge(costs::kStatement);
  x1 = clampX(x1);
  y1 = clampY(y1);
  x2 = clampX(x2);
  y2 = clampY(y2);
  colour &= 3;
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int major = xMajor ? std::abs(dx) : std::abs(dy);
  const int minor = xMajor ? std::abs(dy) : std::abs(dx);
  const int sx = sign(dx);
  const int sy = sign(dy);
  // The line starts half a minor step in (see LineWalk), so it depends on
  // which end it starts from.
  const int majorStep = xMajor ? sx : sy * kScreenWidth;
  const int minorStep = xMajor ? sy * kScreenWidth : sx;
  LineWalk walk = startLine(y1 * kScreenWidth + x1, major, minor, majorStep, minorStep);
  const auto value = static_cast<std::uint8_t>(colour);
  // In chunks that end where a frame falls, so the host sees the line drawn
  // up to exactly the pixel at which its time ran out.  Almost every line
  // is one chunk.
  for (int left = major + 1; left > 0;) {
    const int chunk = static_cast<int>(clock_.stepsUntilFrame(costs::kLinePixel, left));
    if (plotLine(picture_.pixels.data(), walk, chunk, value)) ++picture_.version;
    left -= chunk;
    clock_.charge(chunk * costs::kLinePixel);
  }
  lastX_ = x2;
  lastY_ = y2;
}

void ScreenServices::lineTo(int x, int y, int colour) { drawLine(lastX_, lastY_, x, y, colour); }

// ---------------------------------------------------------------------------
// Flood fill
//
// A pixel stops the fill exactly when its colour is `border`; every other
// pixel reached through left, right, up and down neighbours is set to
// `paint`.  The fill works by horizontal spans: a pending entry names a row to
// scan, the span of the row it came from and the direction it travels.
// Scanning paints every run of non-border pixels in that row that touches
// the parent span, and each run that changed at least one pixel passes the
// fill on: to the next row in the same direction, and back in the reverse
// direction over the parts of the run that stick out past its parent by more
// than one pixel (the pixel just outside the parent is border in the parent
// row, so it needs no look).  A run in which nothing changed passes nothing
// on; that is what makes a fill over an area already of colour `paint` end at
// once, and it makes every fill end, since a pixel can change only once.
//
// Bound on the pending entries.  Every entry is pushed by a run that changed
// at least one pixel (the start span included), and each run pushes at most
// three: one forward, at most one for each overhanging end.  A pixel changes
// at most once per fill (only to `paint`, and a pixel of colour `paint` is
// left alone), so the changed pixels of different runs are different pixels
// and at most 320 x 200 runs push anything.  Hence a whole fill pushes at
// most 3 x 64000 entries, and the stack, which only ever holds entries pushed
// during this fill, never needs more room than kFillStackLimit: the storage
// reserved in the constructor is never grown.

void ScreenServices::floodFill(int x, int y, int paint, int border) {
  clock_.charge(costs::kStatement);
  x = clampX(x);
  y = clampY(y);
  paint &= 3;
  border &= 3;
  lastX_ = x;
  lastY_ = y;
  fillStack_.clear();
  if (pixel(x, y) == border) return;

  const int left = runStart(x, y, border);
  const int right = runEnd(x, y, border);
  clock_.charge(costs::kFillSpan);
  if (!paintSpan(y, left, right, paint)) return;
  pushSpan(y - 1, left, right, -1);
  pushSpan(y + 1, left, right, +1);

  while (!fillStack_.empty()) {
    const Span from = fillStack_.back();
    fillStack_.pop_back();
    scanRow(from, paint, border);
  }
}

void ScreenServices::scanRow(const Span& from, int paint, int border) {
  const int y = from.y;
  int x = from.left;
  // A run that starts left of the parent span is found from its first pixel
  // inside the span and extended left from there.
  while (x <= from.right) {
    if (pixel(x, y) == border) {
      ++x;
      continue;
    }
    const int left = runStart(x, y, border);
    const int right = runEnd(x, y, border);
    clock_.charge(costs::kFillSpan);
    if (paintSpan(y, left, right, paint)) {
      pushSpan(y + from.direction, left, right, from.direction);
      if (left < from.left - 1) pushSpan(y - from.direction, left, from.left - 2, -from.direction);
      if (right > from.right + 1) {
        pushSpan(y - from.direction, from.right + 2, right, -from.direction);
      }
    }
    x = right + 2;  // right + 1 is border or off the screen
  }
}

int ScreenServices::runStart(int x, int y, int border) const {
  while (x > 0 && pixel(x - 1, y) != border) --x;
  return x;
}

int ScreenServices::runEnd(int x, int y, int border) const {
  // The search for the border colour is a byte search, which the library does
  // many bytes at a time; right-going runs are the long ones (a scan always
  // starts at the left end of its parent span).
  const auto* row = picture_.pixels.data() + y * kScreenWidth;
  // A run one pixel long, common in narrow corridors, needs no search.
  if (x == kLastX || row[x + 1] == border) return x;
  const void* hit = std::memchr(row + x, border, static_cast<std::size_t>(kScreenWidth - x));
  if (!hit) return kLastX;
  return static_cast<int>(static_cast<const std::uint8_t*>(hit) - row) - 1;
}

bool ScreenServices::paintSpan(int y, int left, int right, int paint) {
  const auto value = static_cast<std::uint8_t>(paint);
  auto* p = picture_.pixels.data() + y * kScreenWidth + left;
  bool changed = false;
  // Charged pixel by pixel in effect (in chunks that end where a frame falls),
  // so a frame shown in the middle of a span shows the span half painted.
  for (int count = right - left + 1; count > 0;) {
    const int chunk = static_cast<int>(clock_.stepsUntilFrame(costs::kFillPixel, count));
    const bool chunkChanged = anyDiffers(p, chunk, value);
    std::fill_n(p, chunk, value);
    p += chunk;
    if (chunkChanged) ++picture_.version;
    changed |= chunkChanged;
    count -= chunk;
    clock_.charge(chunk * costs::kFillPixel);
  }
  return changed;
}

void ScreenServices::pushSpan(int y, int left, int right, int direction) {
  if (y < 0 || y > kLastY) return;
  fillStack_.push_back(Span{static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                            static_cast<std::int16_t>(right),
                            static_cast<std::int16_t>(direction)});
  fillHighWater_ = std::max(fillHighWater_, fillStack_.size());
}

}  // namespace orbiline

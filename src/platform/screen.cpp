#include "platform/screen.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/costs.h"
#include "platform/font.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// On x86-64 the long runs of a fill go 32 pixels a step where the processor
// has AVX2, chosen when the screen is made; everywhere else 16.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define ORBILINE_WIDE_FILL 1
#include <immintrin.h>
#endif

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

// Sixteen pixels of a row at once, for the fill's scans: each row is looked
// at for its border colour and painted sixteen pixels a step, with one
// compare of them all.  A compare gives a block of 0xff (equal) or 0 bytes.
constexpr int kBlockSize = 16;
constexpr unsigned kBlockBits = (1u << kBlockSize) - 1;

#if defined(__SSE2__)
class Block {
 public:
  static Block load(const std::uint8_t* p) {
    return Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Block all(std::uint8_t value) { return Block(_mm_set1_epi8(static_cast<char>(value))); }
  // 0xff in the first `count` bytes, 0 in the others.
  static Block first(int count) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return Block(_mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(count))));
  }
  void store(std::uint8_t* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes_); }
  Block equal(Block other) const { return Block(_mm_cmpeq_epi8(bytes_, other.bytes_)); }
  Block operator&(Block other) const { return Block(_mm_and_si128(bytes_, other.bytes_)); }
  Block operator|(Block other) const { return Block(_mm_or_si128(bytes_, other.bytes_)); }
  // This block where `other` is 0, and 0 where it is 0xff.
  Block except(Block other) const { return Block(_mm_andnot_si128(other.bytes_, bytes_)); }
  // This block where `mask` is 0, `other` where it is 0xff.
  Block replaced(Block mask, Block other) const {
    return Block(_mm_or_si128(_mm_and_si128(mask.bytes_, other.bytes_),
                              _mm_andnot_si128(mask.bytes_, bytes_)));
  }
  // Bit k set when byte k is 0xff.
  unsigned bits() const { return static_cast<unsigned>(_mm_movemask_epi8(bytes_)); }

 private:
  explicit Block(__m128i bytes) : bytes_(bytes) {}
  __m128i bytes_;
};
#else
class Block {
 public:
  static Block load(const std::uint8_t* p) {
    Block block;
    std::memcpy(block.bytes_.data(), p, kBlockSize);
    return block;
  }
  static Block all(std::uint8_t value) {
    Block block;
    block.bytes_.fill(value);
    return block;
  }
  static Block first(int count) {
    Block block;
    for (int k = 0; k < count; ++k) block.bytes_[k] = 0xff;
    return block;
  }
  void store(std::uint8_t* p) const { std::memcpy(p, bytes_.data(), kBlockSize); }
  Block equal(Block other) const {
    return each(other, [](std::uint8_t a, std::uint8_t b) { return a == b ? 0xff : 0; });
  }
  Block operator&(Block other) const {
    return each(other, [](std::uint8_t a, std::uint8_t b) { return a & b; });
  }
  Block operator|(Block other) const {
    return each(other, [](std::uint8_t a, std::uint8_t b) { return a | b; });
  }
  Block except(Block other) const {
    return each(other, [](std::uint8_t a, std::uint8_t b) { return a & ~b; });
  }
  Block replaced(Block mask, Block other) const {
    Block block;
    for (int k = 0; k < kBlockSize; ++k)
      block.bytes_[k] = mask.bytes_[k] ? other.bytes_[k] : bytes_[k];
    return block;
  }
  unsigned bits() const {
    unsigned mask = 0;
    for (int k = 0; k < kBlockSize; ++k) mask |= unsigned{bytes_[k] == 0xff} << k;
    return mask;
  }

 private:
  template <typename Op>
  Block each(Block other, Op op) const {
    Block block;
    for (int k = 0; k < kBlockSize; ++k) {
      block.bytes_[k] = static_cast<std::uint8_t>(op(bytes_[k], other.bytes_[k]));
    }
    return block;
  }
  std::array<std::uint8_t, kBlockSize> bytes_{};
};
#endif

// Where a look at the sixteen pixels from x starts: at x, or, within the last
// sixteen pixels of a row, at the row's last block, so no look ever reads past
// the row.  `shift` is how far x lies into that block.
struct Window {
  explicit Window(int x) : at(std::min(x, kScreenWidth - kBlockSize)), shift(x - at) {}
  int at, shift;
};

// The first x in [from, end) of the row whose pixel is not `value`, or end;
// past the first block.
[[gnu::noinline]] int findOtherAfter(const std::uint8_t* row, int from, int end,
                                     std::uint8_t value) {
  const Block all = Block::all(value);
  int x = from;
  for (; x + kBlockSize <= end; x += kBlockSize) {
    const unsigned others = Block::load(row + x).equal(all).bits() ^ kBlockBits;
    if (others != 0) return x + std::countr_zero(others);
  }
  if (x >= end) return end;
  // Fewer than sixteen pixels left: one look at the block that holds them.
  const Window window(x);
  const unsigned others =
      ((Block::load(row + window.at).equal(all).bits() ^ kBlockBits) >> window.shift) &
      ((1u << (end - x)) - 1);
  return others != 0 ? x + std::countr_zero(others) : end;
}

// The first x in [from, end) of the row whose pixel is not `value`, or end.
// Most are found in the first block looked at.
[[gnu::always_inline]] inline int findOther(const std::uint8_t* row, int from, int end,
                                            std::uint8_t value) {
  const Window window(from);
  unsigned others =
      (Block::load(row + window.at).equal(Block::all(value)).bits() ^ kBlockBits) >> window.shift;
  if (end - from < kBlockSize) others &= (1u << (end - from)) - 1;
  if (others != 0) return from + std::countr_zero(others);
  // The block reached the row's end, or `end`.
  if (end <= window.at + kBlockSize) return end;
  return findOtherAfter(row, from + kBlockSize, end, value);
}

// The last x before `before` of the row that holds `value`, or -1.
int findLastBefore(const std::uint8_t* row, int before, std::uint8_t value) {
  const Block all = Block::all(value);
  int x = before;
  for (; x >= kBlockSize; x -= kBlockSize) {
    const unsigned bits = Block::load(row + x - kBlockSize).equal(all).bits();
    if (bits != 0) {
      return x - 1 - std::countl_zero(bits << (32 - kBlockSize));
    }
  }
  // Fewer than sixteen pixels left: one look at the row's first block.
  const unsigned bits = Block::load(row).equal(all).bits() & ((1u << x) - 1);
  return bits != 0 ? 31 - std::countl_zero(bits) : -1;
}

// A run painted, and the block of the row its end was found in, as it was
// stored, where it was one look: the look for the next run in the row starts
// there rather than reading back the pixels just stored, which would wait
// for the store to reach the cache.
struct PaintedRun {
  int end;  // one past the run's last pixel
  bool changed;
  int blockAt = -1;  // where `block` lies in the row, or -1 for none
  Block block = Block::all(0);
};

// The rest of a run longer than one block, sixteen pixels a step: paints the
// row from x up to its next pixel of colour `border`, its end or `limit`,
// whichever comes first; `changed` says whether a pixel before x changed.
// The border looked for, the pixels compared and painted in one pass, two
// blocks a step until a block holds the border.
[[gnu::always_inline]] inline PaintedRun paintOnNarrow(std::uint8_t* row, int x, int limit,
                                                       bool changed, std::uint8_t paint,
                                                       std::uint8_t border) {
  const Block paintAll = Block::all(paint);
  const Block borderAll = Block::all(border);
  Block same = Block::all(0xff);
  for (; x + 2 * kBlockSize <= limit; x += 2 * kBlockSize) {
    const Block a = Block::load(row + x);
    const Block b = Block::load(row + x + kBlockSize);
    if ((a.equal(borderAll) | b.equal(borderAll)).bits() != 0) break;
    same = same & a.equal(paintAll) & b.equal(paintAll);
    paintAll.store(row + x);
    paintAll.store(row + x + kBlockSize);
  }
  changed |= same.bits() != kBlockBits;
  for (; x < limit && x + kBlockSize <= kScreenWidth; x += kBlockSize) {
    const Block a = Block::load(row + x);
    unsigned stops = a.equal(borderAll).bits();
    if (limit - x < kBlockSize) stops |= (kBlockBits << (limit - x)) & kBlockBits;
    if (stops != 0) {
      const int count = std::countr_zero(stops);
      a.replaced(Block::first(count), paintAll).store(row + x);
      const unsigned others = ~a.equal(paintAll).bits() & ((1u << count) - 1);
      return PaintedRun{x + count, changed || others != 0};
    }
    changed |= a.equal(paintAll).bits() != kBlockBits;
    paintAll.store(row + x);
  }
  for (; x < limit && row[x] != border; ++x) {
    changed |= row[x] != paint;
    row[x] = paint;
  }
  return PaintedRun{x, changed};
}

#if defined(ORBILINE_WIDE_FILL)
// The same, thirty-two pixels a step, on processors with AVX2: a run across
// the screen is ten steps.  Not inlined, since its instructions may only run
// where the processor has them; only runs longer than one block come here.
[[gnu::target("avx2"), gnu::noinline]] PaintedRun paintOnWide(std::uint8_t* row, int from, int x,
                                                              int limit, bool changed,
                                                              std::uint8_t paint,
                                                              std::uint8_t border) {
  constexpr int kWide = 32;
  constexpr int kLastWide = kScreenWidth - kWide;
  const __m256i paintAll = _mm256_set1_epi8(static_cast<char>(paint));
  const __m256i borderAll = _mm256_set1_epi8(static_cast<char>(border));
  // The row's last 32 pixels as they stand before this run paints any of
  // them: read again after the steps below have stored over part of them,
  // they would wait for those stores to reach the cache.
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + kLastWide));
  // Bits of the pixels that differ from the paint, gathered over the steps.
  __m256i differ = _mm256_setzero_si256();
  for (; x + 2 * kWide <= limit; x += 2 * kWide) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + kWide));
    const __m256i stops =
        _mm256_or_si256(_mm256_cmpeq_epi8(a, borderAll), _mm256_cmpeq_epi8(b, borderAll));
    if (_mm256_movemask_epi8(stops) != 0) break;
    differ = _mm256_or_si256(
        differ, _mm256_or_si256(_mm256_xor_si256(a, paintAll), _mm256_xor_si256(b, paintAll)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), paintAll);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + kWide), paintAll);
  }
  for (; x + kWide <= limit; x += kWide) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, borderAll)) != 0) break;
    differ = _mm256_or_si256(differ, _mm256_xor_si256(a, paintAll));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), paintAll);
  }
  changed |= _mm256_testz_si256(differ, differ) == 0;
  if (x >= limit) return PaintedRun{x, changed};
  // The last step: the 32 pixels from x, or the row's last 32 where fewer
  // are left; they hold the run's end, since the run stops at the border,
  // at `limit` or at the row's end, all within them.  Those of the run
  // before x are already painted, and are painted again.
  const bool atEnd = x > kLastWide;
  const int at = atEnd ? kLastWide : x;
  const int shift = x - at;
  const __m256i a = atEnd ? last : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
  std::uint32_t stops =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, borderAll))) >> shift;
  if (limit - x < kWide) stops |= ~std::uint32_t{0} << (limit - x);
  const int count = std::countr_zero(stops);
  const __m256i index =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i painted = _mm256_andnot_si256(
      _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(std::max(from - at, 0))), index),
      _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(shift + count)), index));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + at),
                      _mm256_blendv_epi8(a, paintAll, painted));
  const auto others =
      static_cast<std::uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, paintAll))) >> shift;
  return PaintedRun{x + count, changed || (others & ((std::uint32_t{1} << count) - 1)) != 0};
}
#endif

// A run longer than one block, on in wide steps where the processor has them.
[[gnu::always_inline]] inline PaintedRun paintOn(bool wide, std::uint8_t* row, int from, int x,
                                                 int limit, bool changed, std::uint8_t paint,
                                                 std::uint8_t border) {
#if defined(ORBILINE_WIDE_FILL)
  if (wide) return paintOnWide(row, from, x, limit, changed, paint, border);
#else
  (void)wide;
  (void)from;
#endif
  return paintOnNarrow(row, x, limit, changed, paint, border);
}

// Paints the row from x up to its next pixel of colour `border`, its end or
// `limit`, whichever comes first, and says whether any pixel changed.  Most
// runs of a maze's corridors and cells end within two blocks: a look at a
// block finds the end, paints and compares; a longer run goes on in paintOn.
[[gnu::always_inline]] inline PaintedRun paintUpTo(bool wide, std::uint8_t* row, int x, int limit,
                                                   std::uint8_t paint, std::uint8_t border,
                                                   Block paintAll, Block borderAll) {
  const Window window(x);
  const Block a = Block::load(row + window.at);
  unsigned stops = a.equal(borderAll).bits() >> window.shift;
  // Within the row's last block `limit` is too, so the run's end is found here.
  if (limit - x < kBlockSize) stops |= kBlockBits << (limit - x);
  if (stops != 0) {
    const int count = std::countr_zero(stops);
    const Block inRun = Block::first(window.shift + count).except(Block::first(window.shift));
    const Block painted = a.replaced(inRun, paintAll);
    painted.store(row + window.at);
    const unsigned others =
        ((a.equal(paintAll).bits() ^ kBlockBits) >> window.shift) & ((1u << count) - 1);
    return PaintedRun{x + count, others != 0, window.at, painted};
  }
  bool changed = a.equal(paintAll).bits() != kBlockBits;
  paintAll.store(row + x);
  const int next = x + kBlockSize;
  // The second block, where it lies wholly in the row: at the row's end its
  // look would reach back over the pixels just stored.
  if (next + kBlockSize > kScreenWidth) {
    return paintOn(wide, row, x, next, limit, changed, paint, border);
  }
  const Block b = Block::load(row + next);
  unsigned stopsNext = b.equal(borderAll).bits();
  if (limit - next < kBlockSize) stopsNext |= kBlockBits << (limit - next);
  if (stopsNext == 0) {
    changed |= b.equal(paintAll).bits() != kBlockBits;
    paintAll.store(row + next);
    return paintOn(wide, row, x, next + kBlockSize, limit, changed, paint, border);
  }
  const int count = std::countr_zero(stopsNext);
  const Block painted = b.replaced(Block::first(count), paintAll);
  painted.store(row + next);
  const unsigned others = (b.equal(paintAll).bits() ^ kBlockBits) & ((1u << count) - 1);
  return PaintedRun{next + count, changed || others != 0, next, painted};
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
// The minor offset is a multiplication by the minor step, with no branch on
// the line's direction to mispredict on the short wall lines of a maze.
// Whether a pixel changed is read from the OR and the AND of all of them:
// both equal `value` exactly when every pixel had no bit outside it and
// every bit of it, that is, was `value` already.  The index may leave the
// screen after the last pixel; it is never used then.
bool plotLine(std::uint8_t* pixels, LineWalk& walk, int count, std::uint8_t value) {
  unsigned any = value;
  unsigned all = value;
  std::uint64_t steps = walk.minorSteps;
  std::uint8_t* at = pixels + walk.at;
  const std::ptrdiff_t minorStep = walk.minorStep;
  for (int left = count; left > 0; --left) {
    std::uint8_t* const pixel = at + static_cast<std::ptrdiff_t>(steps >> 32) * minorStep;
    any |= *pixel;
    all &= *pixel;
    *pixel = value;
    steps += walk.minorPerPixel;
    at += walk.majorStep;
  }
  walk.at = static_cast<int>(at - pixels);
  walk.minorSteps = steps;
  return any != value || all != value;
}

// A line that reaches the next frame, with its statement: in chunks that end
// where a frame falls, so the host sees it drawn up to exactly the pixel at
// which its time ran out.
[[gnu::noinline]] void drawInChunks(VirtualClock& clock, Picture& picture, int at, int major,
                                    int minor, int majorStep, int minorStep, std::uint8_t value) {
  LineWalk walk = startLine(at, major, minor, majorStep, minorStep);
  const int pixels = major + 1;
  clock.charge(costs::kStatement);
  for (int left = pixels; left > 0;) {
    const int chunk = static_cast<int>(clock.stepsUntilFrame(costs::kLinePixel, left));
    if (plotLine(picture.pixels.data(), walk, chunk, value)) ++picture.version;
    left -= chunk;
    clock.charge(chunk * costs::kLinePixel);
  }
}

bool processorHasWideBlocks() {
#if defined(ORBILINE_WIDE_FILL)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

int clampX(int x) { return std::clamp(x, 0, kLastX); }
int clampY(int y) { return std::clamp(y, 0, kLastY); }
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

ScreenServices::ScreenServices(Picture& picture, VirtualClock& clock, Speaker& speaker, Host& host)
    : picture_(picture),
      clock_(clock),
      speaker_(speaker),
      host_(host),
      wideFill_(processorHasWideBlocks()) {
  for (auto& row : text_) row.fill(' ');
  // The fill's whole working storage, once and untouched until used: a fill
  // must never allocate, and kFillStackLimit is the most it can ever need.
  // (Left uninitialised, as make_unique_for_overwrite would, which the web
  // build's C++ library lacks.)
  fillStack_ = std::unique_ptr<Span[]>(new Span[kFillStackLimit]);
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
  ++drawings_;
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
  ++drawings_;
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
  putGlyph(row_, column_, ch);
  // A full row ends its line at once, not when the next character comes, so
  // a 40-character row followed by a line end leaves an empty row.
  if (++column_ > kTextColumns) endLine();
}

void ScreenServices::putGlyph(int row, int column, char ch) {
  // A cell already showing this character, with nothing but text drawn
  // anywhere since its glyph was, keeps its pixels: the countdown rewrites
  // every digit of its number for each passage, and only the last one or
  // two change.
  char& shown = text_[row - 1][column - 1];
  std::uint64_t& drawnAt = glyphDrawnAt_[row - 1][column - 1];
  if (shown == ch && drawnAt == drawings_) return;
  drawGlyph(row, column, ch);
  shown = ch;
  drawnAt = drawings_;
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
  ++drawings_;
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
  putGlyph(row, column, ch);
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
  ++drawings_;
  // Almost every line lies on the screen already.
  if (static_cast<unsigned>(x1) > kLastX || static_cast<unsigned>(x2) > kLastX ||
      static_cast<unsigned>(y1) > kLastY || static_cast<unsigned>(y2) > kLastY) [[unlikely]] {
    x1 = clampX(x1);
    y1 = clampY(y1);
    x2 = clampX(x2);
    y2 = clampY(y2);
  }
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
  const int at = y1 * kScreenWidth + x1;
  const auto value = static_cast<std::uint8_t>(colour & 3);
  // Almost every line, with its statement, ends before the next frame: drawn
  // whole and charged at once.
  const std::int64_t whole = costs::kStatement + (major + 1) * costs::kLinePixel;
  if (whole < clock_.nanosUntilFrame()) {
    LineWalk walk = startLine(at, major, minor, majorStep, minorStep);
    picture_.version += plotLine(picture_.pixels.data(), walk, major + 1, value);
    clock_.chargeShortOfFrame(whole);
  } else {
    drawInChunks(clock_, picture_, at, major, minor, majorStep, minorStep, value);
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
// The entries are taken last in, first out.
//
// Bound on the pending entries.  Every entry is pushed by a run that changed
// at least one pixel (the start span included), and each run pushes at most
// three: one forward, at most one for each overhanging end.  A pixel changes
// at most once per fill (only to `paint`, and a pixel of colour `paint` is
// left alone), so the changed pixels of different runs are different pixels
// and at most 320 x 200 runs push anything.  Hence a whole fill pushes at
// most 3 x 64000 entries, and the stack, which only ever holds entries pushed
// during this fill, never needs more room than kFillStackLimit.

// The fill's charges, summed while they stay short of the next frame
// boundary and handed to the clock with the charge that reaches it, so every
// frame shows after exactly the same pixel as when each is charged on its
// own.  Nothing reads the clock in between: the sum stays in a register
// instead of a clock in memory that every pixel written might alias.
class ScreenServices::FillCharges {
 public:
  explicit FillCharges(VirtualClock& clock) : clock_(clock), left_(clock.nanosUntilFrame()) {}

  void charge(std::int64_t nanos) {
    if (nanos < left_) {
      left_ -= nanos;
      pending_ += nanos;
      return;
    }
    clock_.charge(pending_ + nanos);
    pending_ = 0;
    left_ = clock_.nanosUntilFrame();
  }
  // Whether `nanos` more stay short of the next frame boundary.
  bool fits(std::int64_t nanos) const { return nanos < left_; }
  // Charges what fits() said stays short of the boundary.
  void add(std::int64_t nanos) {
    left_ -= nanos;
    pending_ += nanos;
  }
  // As VirtualClock::stepsUntilFrame.
  std::int64_t stepsUntilFrame(std::int64_t cost, std::int64_t wanted) const {
    if (wanted * cost < left_) return wanted;
    const std::int64_t steps = (left_ + cost - 1) / cost;
    return steps < wanted ? steps : wanted;
  }
  // Hands the sum to the clock; it reaches no frame boundary.
  void finish() {
    clock_.charge(pending_);
    pending_ = 0;
  }

 private:
  VirtualClock& clock_;
  std::int64_t left_;
  std::int64_t pending_ = 0;
};

[[gnu::always_inline]] inline int ScreenServices::runStart(int x, int y, int border) const {
  const std::uint8_t* pixels = picture_.pixels.data() + y * kScreenWidth;
  // Almost every run is found at its first pixel.
  if (x == 0 || pixels[x - 1] == border) return x;
  return findLastBefore(pixels, x, static_cast<std::uint8_t>(border)) + 1;
}

// A run of non-border pixels the fill has painted, whether any of its pixels
// changed, and the block its end was found in (see PaintedRun).
struct ScreenServices::FillRun {
  int left, right;
  bool changed;
  int blockAt = -1;
  Block block = Block::all(0);
};

// The two colours of a fill, also as whole blocks, made once for the fill.
struct ScreenServices::FillColours {
  FillColours(int p, int b)
      : paint(static_cast<std::uint8_t>(p & 3)),
        border(static_cast<std::uint8_t>(b & 3)),
        paintAll(Block::all(paint)),
        borderAll(Block::all(border)) {}
  std::uint8_t paint, border;
  Block paintAll, borderAll;
};

[[gnu::always_inline]] inline ScreenServices::FillRun ScreenServices::paintRun(
    FillCharges& charges, int y, int left, const FillColours& colours) {
  std::uint8_t* pixels = picture_.pixels.data() + y * kScreenWidth;
  // Most runs cannot reach the next frame however far they go: painted
  // whole, and charged at once.
  if (charges.fits(costs::kFillSpan + (kScreenWidth - left) * costs::kFillPixel)) {
    const PaintedRun run = paintUpTo(wideFill_, pixels, left, kScreenWidth, colours.paint,
                                     colours.border, colours.paintAll, colours.borderAll);
    picture_.version += run.changed;
    charges.add(costs::kFillSpan + (run.end - left) * costs::kFillPixel);
    return FillRun{left, run.end - 1, run.changed, run.blockAt, run.block};
  }
  charges.charge(costs::kFillSpan);
  // Charged pixel by pixel in effect: painted in parts that end where a frame
  // falls, so a frame shown in the middle of a run shows it half painted.
  bool changed = false;
  for (int x = left;;) {
    const int limit =
        x + static_cast<int>(charges.stepsUntilFrame(costs::kFillPixel, kScreenWidth - x));
    const PaintedRun part = paintUpTo(wideFill_, pixels, x, limit, colours.paint, colours.border,
                                      colours.paintAll, colours.borderAll);
    if (part.changed) ++picture_.version;
    changed |= part.changed;
    charges.charge((part.end - x) * costs::kFillPixel);
    if (part.end < limit || part.end == kScreenWidth) return FillRun{left, part.end - 1, changed};
    x = part.end;
  }
}

// The first x in [from, end) of the row that is not border, or end, where
// `from` follows the run `last` painted in the row: looked for first in the
// block that run left in the row, which holds `from` when it is one look.
[[gnu::always_inline]] inline int ScreenServices::nextRun(const std::uint8_t* row, int from,
                                                          int end, const FillRun& last,
                                                          const FillColours& colours) {
  if (from >= end) return end;
  const int after = last.blockAt + kBlockSize;
  if (last.blockAt < 0 || from >= after) return findOther(row, from, end, colours.border);
  unsigned others =
      (last.block.equal(colours.borderAll).bits() ^ kBlockBits) >> (from - last.blockAt);
  if (end - from < kBlockSize) others &= (1u << (end - from)) - 1;
  if (others != 0) return from + std::countr_zero(others);
  return end <= after ? end : findOther(row, after, end, colours.border);
}

// The pending entries.  The one pushed last is the next taken, so it is held
// aside rather than stored, and a fill down a plain area (one run per row,
// each pushing one entry) never touches the stack at all.
class ScreenServices::PendingSpans {
 public:
  // An entry as the fill works with it; the stack keeps it in 16-bit halves.
  struct Entry {
    int y, left, right, direction;
  };

  // `deepest` is the most pending in the fills before, and at least 1: made
  // for a fill that pushes at least one entry.
  PendingSpans(Span* bottom, std::size_t deepest)
      : bottom_(bottom), top_(bottom), deepest_(deepest) {}

  void push(int row, int left, int right, int direction) {
    if (row < 0 || row > kLastY) return;
    // Only a push that stores the held entry raises the count pending: one
    // that finds none held brings it back to where the stack stood when it
    // last grew (with its held entry), or to 1.
    if (holding_) {
      *top_++ =
          Span{static_cast<std::int16_t>(held_.y), static_cast<std::int16_t>(held_.left),
               static_cast<std::int16_t>(held_.right), static_cast<std::int16_t>(held_.direction)};
      deepest_ = std::max(deepest_, static_cast<std::size_t>(top_ - bottom_) + 1);
    }
    held_ = Entry{row, left, right, direction};
    holding_ = true;
  }
  bool empty() const { return !holding_ && top_ == bottom_; }
  Entry take() {
    if (holding_) {
      holding_ = false;
      return held_;
    }
    const Span& span = *--top_;
    return Entry{span.y, span.left, span.right, span.direction};
  }
  // The most entries pending at once, in this fill and those before it.
  std::size_t deepest() const { return deepest_; }

 private:
  Span* bottom_;
  Span* top_;
  Entry held_{};
  bool holding_ = false;
  std::size_t deepest_;
};

void ScreenServices::floodFill(int x, int y, int paint, int border) {
  clock_.charge(costs::kStatement);
  ++drawings_;
  x = clampX(x);
  y = clampY(y);
  lastX_ = x;
  lastY_ = y;
  const FillColours colours(paint, border);
  const std::uint8_t borderValue = colours.border;
  if (pixel(x, y) == borderValue) return;

  FillCharges charges(clock_);
  const FillRun start = paintRun(charges, y, runStart(x, y, borderValue), colours);
  if (!start.changed) {
    charges.finish();
    return;
  }
  // A row above or below is always on the screen: one entry at least.
  PendingSpans pending(fillStack_.get(), std::max<std::size_t>(fillHighWater_, 1));
  pending.push(y - 1, start.left, start.right, -1);
  pending.push(y + 1, start.left, start.right, +1);
  while (!pending.empty()) {
    const PendingSpans::Entry from = pending.take();
    const int row = from.y;
    const std::uint8_t* pixels = picture_.pixels.data() + row * kScreenWidth;
    // A run that starts left of the parent span is found from its first pixel
    // inside the span and extended left from there.
    const int end = from.right + 1;
    for (int at = findOther(pixels, from.left, end, borderValue); at < end;) {
      const FillRun run = paintRun(charges, row, runStart(at, row, borderValue), colours);
      if (run.changed) {
        pending.push(row + from.direction, run.left, run.right, from.direction);
        if (run.left < from.left - 1) {
          pending.push(row - from.direction, run.left, from.left - 2, -from.direction);
        }
        if (run.right > from.right + 1) {
          pending.push(row - from.direction, from.right + 2, run.right, -from.direction);
        }
      }
      // run.right + 1 is border or off the screen.
      at = nextRun(pixels, run.right + 2, end, run, colours);
    }
  }
  charges.finish();
  fillHighWater_ = pending.deepest();
}

}  // namespace orbiline

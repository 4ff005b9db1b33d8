/*
 * Turns a player's best games into text and back, and decides whether a finished game becomes one
 * of them. Reading splits the text into lines and each line into words, which must be whole, valid
 * numbers or a date; one refused line rejects the whole text. The list holds one best a shape,
 * ordered by vertices and then levels: reading and offering both look for the shape before they
 * append, and sort afterwards. Writing and listing walk it in that order.
 */
#include "hosts/common/bests.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orbiline {

namespace {

// The whole word as a number of its type.
template <typename T>
std::optional<T> numberIn(std::string_view word) {
  T value{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character it can't use, so it is the test of `end` that refuses
  // "12x"; a number out of range shows in `ec`.
  if (word.empty() || ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The whole word as a finite decimal number, in the words from_chars reads
// (an optional minus, digits, a point, an exponent), read with strtod: the
// web build's C++ library has no from_chars for floating point.  The
// program runs in the C locale, so the point is a point.
template <>
std::optional<double> numberIn<double>(std::string_view word) {
  // strtod alone would also take leading blanks, "inf", "nan" and hexadecimal; the character set
  // shuts these out, and the plus it allows for exponents is refused at the front.
  if (word.empty() || word.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
      word.front() == '+') {
    return std::nullopt;
  }
  const std::string text(word);
  char* end = nullptr;
  // strtod does not clear errno on success, so a stale ERANGE would refuse a good number.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // Too large or too small to hold, as from_chars refuses it.
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return value;
}

bool isDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (d[i] < '0' || d[i] > '9') return false;
  }
  return true;
}

std::optional<Best> bestIn(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    if (space != 0) words.push_back(line.substr(0, space));
    // With no blank left, `space + 1` would wrap to 0 and the loop would never end.
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  if (words.size() != 5) return std::nullopt;
  const auto vertices = numberIn<int>(words[0]);
  const auto levels = numberIn<int>(words[1]);
  const auto seconds = numberIn<double>(words[2]);
  const auto moves = numberIn<std::uint32_t>(words[3]);
  if (!vertices || !levels || !seconds || !moves || !isDate(words[4])) return std::nullopt;
  if (*vertices < 3 || *vertices > 61 || *levels < 2 || *levels > 18 || !std::isfinite(*seconds) ||
      *seconds < 0) {
    return std::nullopt;
  }
  return Best{*vertices, *levels, *seconds, *moves, std::string(words[4])};
}

// An equal time with equal moves is not better, so the earlier game keeps its place and date.
bool better(double seconds, std::uint32_t moves, const Best& than) {
  return seconds < than.seconds || (seconds == than.seconds && moves < than.moves);
}

}  // namespace

std::optional<Bests> Bests::read(std::string_view text, int* badLine) {
  Bests bests;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final newline leaves nothing over and so makes no extra line, but a blank line before it
    // counts as a line that is not a best.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (number == 1 && line == kHeading) continue;
    const std::optional<Best> best = bestIn(line);
    // Two bests of one shape: one of them is not the best.
    if (!best || bests.find(best->vertices, best->levels) != nullptr) {
      if (badLine != nullptr) *badLine = number;
      return std::nullopt;
    }
    bests.bests_.push_back(*best);
  }
  std::sort(bests.bests_.begin(), bests.bests_.end(), [](const Best& a, const Best& b) {
    return std::pair{a.vertices, a.levels} < std::pair{b.vertices, b.levels};
  });
  return bests;
}

std::string Bests::text() const {
  std::string text(kHeading);
  text += '\n';
  for (const Best& b : bests_) {
    char line[96];
    // Nine decimals: a game's time is read back to the nanosecond.
    std::snprintf(line, sizeof line, "%d %d %.9f %u %s\n", b.vertices, b.levels, b.seconds, b.moves,
                  b.date.c_str());
    text += line;
  }
  return text;
}

// The pointer goes into the list itself: an offer that follows may overwrite, move or free what it
// points to.
const Best* Bests::find(int vertices, int levels) const {
  const auto it = std::find_if(bests_.begin(), bests_.end(), [&](const Best& b) {
    return b.vertices == vertices && b.levels == levels;
  });
  return it == bests_.end() ? nullptr : &*it;
}

bool Bests::offer(const GameFigures& game, const std::string& date) {
  if (!game.finished) return false;
  const Best candidate{game.vertices, game.levels, game.seconds, game.moves, date};
  for (Best& b : bests_) {
    if (b.vertices != game.vertices || b.levels != game.levels) continue;
    if (!better(game.seconds, game.moves, b)) return false;
    // Replaced in place, as the shape is the same and the order holds; only a new shape needs the
    // sort.
    b = candidate;
    return true;
  }
  bests_.push_back(candidate);
  std::sort(bests_.begin(), bests_.end(), [](const Best& a, const Best& b) {
    return std::pair{a.vertices, a.levels} < std::pair{b.vertices, b.levels};
  });
  return true;
}

std::string endOfGameText(const GameFigures& game, bool newBest, const Best* best) {
  std::string text = figuresText(game);
  if (newBest) return text.append(" \u00b7 a new best");
  if (best != nullptr) text.append(" \u00b7 best ").append(clockText(best->seconds));
  return text;
}

std::string bestsListing(const Bests& bests) {
  std::string listing;
  for (const Best& b : bests.all()) {
    char line[96];
    // The blank in "move " keeps the dates aligned.
    std::snprintf(line, sizeof line, "%2d \u00d7 %-2d  %8s  %5u %s  %s\n", b.vertices, b.levels,
                  clockText(b.seconds).c_str(), b.moves, b.moves == 1 ? "move " : "moves",
                  b.date.c_str());
    listing += line;
  }
  return listing;
}

}  // namespace orbiline

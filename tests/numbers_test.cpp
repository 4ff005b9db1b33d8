/*
 * Runs tables of inputs through the number scanner and two rounding functions and compares each
 * result with the one written beside it. Scanning yields a value, an overflow flag and a count of
 * characters taken, and the three are checked separately. The rounding tables concentrate on
 * halves, negative inputs and the edges of the 16-bit range.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>

namespace orbiline {
namespace {

// A value of 0 does not show that a number was read: "abc" and "0E99999" both give 0, and only the
// length, 0 against 7, tells them apart.
struct ScanCase {
  const char* text;
  std::optional<double> value;  // nullopt: "Overflow"
  std::size_t length;           // characters taken, trailing blanks included
};

// Every rule of the number syntax, with how much of the text each reading
// takes: the line editor relies on the length to refuse "1,2" and "12ab".
const ScanCase kScanCases[] = {
    {"", 0.0, 0},
    {"   ", 0.0, 0},
    {"abc", 0.0, 0},
    {"12ab", 12.0, 2},
    {"12 ab", 12.0, 3},
    {" 1 2 ", 12.0, 5},
    {"-3.7", -3.7, 4},
    {"- 3 . 7", -3.7, 7},
    {"+4", 4.0, 2},
    {"+", 0.0, 1},
    {"-", 0.0, 1},
    {".", 0.0, 1},
    {".5", 0.5, 2},
    {"0.05", 0.05, 4},
    {"007", 7.0, 3},
    {"1.2.3", 1.2, 3},
    {"1e3", 1000.0, 3},
    {"1E+3", 1000.0, 4},
    {"1 e - 3", 0.001, 7},
    {"1D-2", 0.01, 4},
    {"1d2", 100.0, 3},
    {"1E", 1.0, 2},
    {"1E+", 1.0, 3},
    {"2E3E4", 2000.0, 3},
    {"E5", 0.0, 0},
    {"-E5", 0.0, 1},
    {"2.5#", 2.5, 4},
    {"7%", 7.0, 2},
    {"7!x", 7.0, 2},
    {"7%5", 7.0, 2},
    {"1e3#", 1000.0, 3},
    {"1,2", 1.0, 1},
    {"&H1F", 31.0, 4},
    {"&h1f", 31.0, 4},
    {"& H 1 F ", 31.0, 8},
    {"&HFFFF", -1.0, 6},
    {"&H8000", -32768.0, 6},
    {"&H7FFF", 32767.0, 6},
    {"&H10000", std::nullopt, 7},
    {"&HG", 0.0, 2},
    {"&O17", 15.0, 4},
    {"&17", 15.0, 3},
    {"&18", 1.0, 2},
    {"&", 0.0, 1},
    {"&O177777", -1.0, 8},
    {"&O200000", std::nullopt, 8},
    {"-&H1", 0.0, 1},
    {"3.4E38", 3.4e38, 6},
    {"-3.4E38", -3.4e38, 7},
    {"3.4028234E38", 3.4028234e38, 12},
    {"3.4028235E38", std::nullopt, 12},  // just above FLT_MAX
    {"1E39", std::nullopt, 4},
    {"0.1E40", std::nullopt, 6},
    {"0E99999", 0.0, 7},
    {"1E-99999", 0.0, 8},
    {"1E999999999999999999", std::nullopt, 20},
    {"123456789012", 123456789012.0, 12},
};

TEST(ScanNumber, ReadsTheWholeSyntaxAndReportsHowMuchItTook) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const NumberScan scan = scanNumber(c.text);
    EXPECT_EQ(scan.length, c.length);
    // Overflow does not cut the length short: "&H10000" is one past the largest 16-bit pattern,
    // yet all 7 characters count as taken.
    EXPECT_EQ(scan.overflow, !c.value.has_value());
    EXPECT_EQ(valueOf(c.text), c.value);
    // On overflow scan.value is left unchecked, so the table promises nothing about it.
    if (c.value) {
      EXPECT_EQ(scan.value, *c.value);
    }
  }
}

// The limit applies to the rounded result: 32767.4 becomes 32767 and fits, while 32767.5 would
// become 32768 and gives nullopt.
TEST(RoundHalfAway, RoundsHalvesAwayFromZeroWithinSixteenBits) {
  const struct {
    double x;
    std::optional<std::int16_t> expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.4, 0},
      {-0.4, 0},
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {3.7, 4},
      {-3.7, -4},
      {1.5, 2},
      {2.4, 2},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {-32768.4, -32768},
      {-32768.5, std::nullopt},
      {1e39, std::nullopt},
      {-1e39, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfAway(c.x), c.expected) << c.x;
}

// Negative fractions separate this from a plain cast, which truncates toward zero: -0.01 must give
// -1, not 0, while -1.0 stays -1.
TEST(FloorToInt, RoundsTowardMinusInfinity) {
  const struct {
    double x;
    int expected;
  } cases[] = {{0.0, 0}, {0.99, 0}, {-0.01, -1}, {-1.0, -1}, {2.5, 2}, {-2.5, -3}, {59.999, 59}};
  for (const auto& c : cases) EXPECT_EQ(floorToInt(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace orbiline

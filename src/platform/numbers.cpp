#include "platform/numbers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/costs.h"

namespace orbiline {

namespace {

// The scanner reads the text one character at a time, skipping blanks and
// folding letters to capitals, and remembers how far it got, so the line
// editor can tell whether anything but blanks follows the number.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The next character that is not a blank, as a capital; '\0' at the end.
  char peek() {
    skipBlanks();
    if (pos_ >= text_.size()) return '\0';
    const char ch = text_[pos_];
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  // Takes the character peek() showed, and the blanks after it, so the
  // length of a number includes the blanks that trail it.
  void take() {
    ++pos_;
    skipBlanks();
  }
  std::size_t position() const { return pos_; }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The value of one digit in base 16 (or lower), -1 for a character that is
// not a digit of `base`.
int digitValue(char ch, int base) {
  int value = -1;
  if (isDigit(ch)) value = ch - '0';
  if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  return value < base ? value : -1;
}

// &H... and &O... (or & alone, octal): a 16-bit pattern read as a signed
// integer, so &HFFFF is -1; more than 16 bits do not fit.
NumberScan scanRadix(Cursor& in) {
  int base = 8;
  if (in.peek() == 'H') {
    base = 16;
    in.take();
  } else if (in.peek() == 'O') {
    in.take();
  }
  long pattern = 0;
  bool overflow = false;
  for (int d = digitValue(in.peek(), base); d >= 0; d = digitValue(in.peek(), base)) {
    in.take();
    if (!overflow) pattern = pattern * base + d;
    if (pattern > 0xFFFF) overflow = true;
  }
  NumberScan scan;
  scan.length = in.position();
  scan.overflow = overflow;
  if (!overflow) scan.value = static_cast<double>(pattern >= 0x8000 ? pattern - 0x10000 : pattern);
  return scan;
}

// The exponent after E or D: an optional sign and digits.  Huge exponents are
// held at a bound that is already far outside the range of a double, so the
// count cannot overflow whatever the text.
long scanExponent(Cursor& in) {
  constexpr long kBound = 100000;
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.take();
  }
  long exponent = 0;
  while (isDigit(in.peek())) {
    if (exponent < kBound) exponent = exponent * 10 + (in.peek() - '0');
    in.take();
  }
  return negative ? -exponent : exponent;
}

// Significant digits and a decimal exponent: the value is 0.digits x 10^exponent.
// Keeping the digits as text lets from_chars round them once, correctly.
struct Decimal {
  std::string digits;
  long exponent = 0;
};

// The magnitude of a decimal number, in double precision.  Orders of
// magnitude beyond a float are caught before conversion so that the
// conversion never sees an exponent it cannot represent.
std::optional<double> magnitude(const Decimal& d) {
  const std::size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  const long order = d.exponent - static_cast<long>(first);
  if (order > 39) return std::nullopt;
  if (order < -330) return 0.0;
  const std::string text = "0." + d.digits.substr(first) + "e" + std::to_string(order);
  // strtod rounds the digits once, correctly.  It reads the point as the
  // decimal point in the C locale, which the program never changes.
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Sign, digits with at most one decimal point, then an exponent or a type
// mark.  An exponent or a type mark only continues a number that has a digit.
NumberScan scanDecimal(Cursor& in) {
  NumberScan scan;
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.take();
  }
  Decimal decimal;
  bool point = false;
  for (char ch = in.peek(); isDigit(ch) || (ch == '.' && !point); ch = in.peek()) {
    if (ch == '.') {
      point = true;
    } else {
      decimal.digits += ch;
      if (!point) ++decimal.exponent;
    }
    in.take();
  }
  if (!decimal.digits.empty()) {
    const char mark = in.peek();
    if (mark == 'E' || mark == 'D') {
      in.take();
      decimal.exponent += scanExponent(in);
    } else if (mark == '%' || mark == '#' || mark == '!') {
      in.take();
    }
  }
  scan.length = in.position();
  const std::optional<double> value = magnitude(decimal);
  if (!value || *value > static_cast<double>(FLT_MAX)) {
    scan.overflow = true;
    return scan;
  }
  scan.value = negative ? -*value : *value;
  return scan;
}

}  // namespace

NumberScan scanNumber(std::string_view text) {
  Cursor in(text);
  const char first = in.peek();
  if (first == '&') {
    in.take();
    return scanRadix(in);
  }
  if (first == '+' || first == '-' || first == '.' || isDigit(first)) return scanDecimal(in);
  return NumberScan{};
}

std::optional<double> valueOf(std::string_view text) {
  const NumberScan scan = scanNumber(text);
  if (scan.overflow) return std::nullopt;
  return scan.value;
}

std::optional<std::int16_t> roundHalfAway(double x) {
  // std::round rounds halves away from zero; the range test is on the
  // rounded value, so 32767.4 fits and 32767.5 does not.  NaN fails both.
  const double rounded = std::round(x);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

int floorToInt(double x) {
  // Held inside int so that a wild value cannot make the conversion undefined.
  const double floored = std::floor(x);
  if (std::isnan(floored)) return 0;
  if (floored <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (floored >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(floored);
}

NumberServices::NumberServices(VirtualClock& clock, RandomSource& random, Host& host)
    : clock_(clock), random_(random), host_(host) {}

void NumberServices::seedRandom(int n) {
  clock_.charge(costs::kStatement);
  random_.seed(n);
}

float NumberServices::nextRandom() {
  clock_.charge(costs::kArithmetic);
  return random_.draw();
}

int NumberServices::clockSeconds() {
  clock_.charge(costs::kStatement);
  return host_.clockSeconds();
}

}  // namespace orbiline

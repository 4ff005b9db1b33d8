// Feeds arbitrary bytes to the number scanner and checks it against a second
// parser written here to be as plain as possible: drop the blanks, fold to
// capitals, match the syntax by hand and let strtod do the arithmetic.  The
// two must agree on whether a number was read, on overflow and on the value;
// the two roundings must hold their definitions on whatever comes out.
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/numbers.h"

namespace {

struct Plain {
  bool read = false;
  bool overflow = false;
  double value = 0;
};

std::string squeeze(std::string_view text) {
  std::string s;
  for (char ch : text) {
    if (ch == ' ') continue;
    s += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
  }
  return s;
}

bool digitIn(char ch, int base) {
  const std::string_view digits = "0123456789ABCDEF";
  const auto at = digits.find(ch);
  return ch != '\0' && at != std::string_view::npos && static_cast<int>(at) < base;
}

Plain plainRadix(const std::string& s) {
  std::size_t i = 1;
  int base = 8;
  if (i < s.size() && s[i] == 'H')
    base = 16, ++i;
  else if (i < s.size() && s[i] == 'O')
    ++i;
  long long pattern = 0;
  Plain p{true, false, 0};
  for (; i < s.size() && digitIn(s[i], base); ++i) {
    pattern =
        pattern * base + static_cast<long long>(std::string_view("0123456789ABCDEF").find(s[i]));
    if (pattern > 0xFFFF) p.overflow = true, pattern = 0x10000;
  }
  if (!p.overflow) p.value = static_cast<double>(pattern >= 0x8000 ? pattern - 0x10000 : pattern);
  return p;
}

Plain plainDecimal(const std::string& s) {
  std::size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool digits = false;
  bool point = false;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point)); ++i) {
    if (s[i] == '.')
      point = true;
    else
      digits = true;
    number += s[i];
  }
  Plain p{i > 0, false, 0};
  if (!digits) return p;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'D')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  number += "e" + std::to_string(exponent);
  const double value = std::strtod(number.c_str(), nullptr);
  if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) {
    p.overflow = true;
    return p;
  }
  p.value = value;
  return p;
}

Plain plainValue(std::string_view text) {
  const std::string s = squeeze(text);
  if (!s.empty() && s[0] == '&') return plainRadix(s);
  return plainDecimal(s);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A heap copy of exactly `size` bytes with no terminator, so ASan sees any
  // read past the text.
  const std::unique_ptr<char[]> copy(new char[size + (size == 0)]);
  std::memcpy(copy.get(), data, size);
  const std::string_view view(copy.get(), size);
  const orbiline::NumberScan scan = orbiline::scanNumber(view);
  const Plain plain = plainValue(view);

  check(scan.length <= size);
  check((scan.length > 0) == plain.read);
  check(scan.overflow == plain.overflow);
  const std::optional<double> value = orbiline::valueOf(view);
  check(value.has_value() == !plain.overflow);
  if (!value) return 0;
  // -0 and 0 are the same number here, and so is anything far below the
  // smallest single-precision fraction, however the library reports it.
  const bool bothVanish = std::fabs(*value) < 1e-300 && std::fabs(plain.value) < 1e-300;
  check(*value == plain.value || bothVanish);

  const std::optional<std::int16_t> rounded = orbiline::roundHalfAway(*value);
  const double nearest = std::round(*value);
  check(rounded.has_value() == (nearest >= -32768.0 && nearest <= 32767.0));
  if (rounded) {
    check(std::fabs(*rounded - *value) <= 0.5);
    if (std::fabs(*rounded - *value) == 0.5) check(std::fabs(*rounded) > std::fabs(*value));
  }
  if (std::fabs(*value) < 1e9) {
    const int floored = orbiline::floorToInt(*value);
    check(floored <= *value && *value < floored + 1.0);
  }
  return 0;
}

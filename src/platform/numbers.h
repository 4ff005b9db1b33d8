#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host.h"
#include "platform/random_source.h"
#include "platform/virtual_clock.h"

namespace orbiline {

// The number at the start of a text, in the interpreter's number syntax:
// blanks ignored anywhere, letters as capitals; a sign, digits with at most
// one decimal point, then an exponent (E or D, sign, digits) or one of % # !;
// or & then H (hexadecimal) or O or nothing (octal) and a 16-bit integer.
// Reading stops at the first character that cannot continue the number.
struct NumberScan {
  double value = 0.0;
  // Characters of the text taken by the number, blanks inside and after it
  // included; 0 when the text does not begin with a number.
  std::size_t length = 0;
  // The number is too large for a single-precision fraction (or, after &, for
  // 16 bits).
  bool overflow = false;
};

NumberScan scanNumber(std::string_view text);

// The value of the number at the start of `text`, in double precision; 0 when
// there is none; nullopt for "Overflow".
std::optional<double> valueOf(std::string_view text);

// Nearest integer, halves away from zero; nullopt for "Overflow" when the
// result would leave -32768..32767.
std::optional<std::int16_t> roundHalfAway(double x);

// The largest integer not above x.  Callers use it on values that fit.
int floorToInt(double x);

// The number services that need the machine: the seeded random source and
// the clock's seconds.  Each call charges the virtual time its statement took
// on the original machine, so they live beside the clock rather than as free
// functions.
class NumberServices {
 public:
  NumberServices(VirtualClock& clock, RandomSource& random, Host& host);

  void seedRandom(int n);
  float nextRandom();
  // Seconds of the time of day, 0-59.
  int clockSeconds();

 private:
  VirtualClock& clock_;
  RandomSource& random_;
  Host& host_;
};

}  // namespace orbiline

#include "platform/random_source.h"

namespace orbiline {

void Pcg32::seed(std::uint64_t initialState, std::uint64_t stream) {
  // Two steps around the added state spread a small seed over all 64 bits.
  state = 0;
  increment = (stream << 1u) | 1u;
  next();
  state += initialState;
  next();
}

std::uint32_t Pcg32::next() {
  // The output is taken from the state before the step, as the generator's
  // definition has it; the rotation by the top bits hides the weak low bits.
  const std::uint64_t old = state;
  state = old * kMultiplier + increment;
  const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

void SeededRandom::seed(int n) {
  // Sign extension makes seed(-1) differ from every 0..59 seed.
  pcg_.seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(n)), kStream);
}

float SeededRandom::next() {
  // 24 bits fill a float's significand exactly: k / 2^24 is representable
  // and at most kLargest, so the fraction never rounds up to 1.
  return static_cast<float>(pcg_.next() >> 8u) * (1.0f / 16777216.0f);
}

}  // namespace orbiline

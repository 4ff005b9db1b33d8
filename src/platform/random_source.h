#pragma once

#include <cstdint>

namespace orbiline {

// A uniform source of single-precision fractions in [0, 1).  It counts its
// draws, so a test can see exactly how many numbers a maze consumed, and a
// test can put a scripted source in its place.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void seed(int n) = 0;
  float draw() {
    ++draws_;
    return next();
  }
  std::uint64_t draws() const { return draws_; }

 private:
  virtual float next() = 0;
  std::uint64_t draws_ = 0;
};

// PCG32 (O'Neill's permuted congruential generator, XSH-RR output): a 64-bit
// linear congruential state, each 32-bit output a xorshift of its high bits
// rotated by its top five bits.
struct Pcg32 {
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

  // The generator's standard seeding: state 0 with increment 2*stream+1, one
  // step, add initialState, one more step.
  void seed(std::uint64_t initialState, std::uint64_t stream);
  std::uint32_t next();

  std::uint64_t state = 0;
  std::uint64_t increment = 1;
};

// The program's own generator: PCG32, the top 24 bits of each output as the
// fraction, so every result is exact in single precision and below 1.
//
// seed(n) seeds PCG32 with initialState = n sign-extended to 64 bits and
// stream kStream, whose increment 2*kStream+1 = 1442695040888963407 is the
// generator's customary default; so seed(n) for the same n always gives the
// same sequence, on every machine.
class SeededRandom final : public RandomSource {
 public:
  static constexpr std::uint64_t kStream = 721347520444481703ULL;
  // The largest fraction the generator can return.
  static constexpr float kLargest = 16777215.0f / 16777216.0f;

  SeededRandom() { seed(0); }
  void seed(int n) override;

 private:
  float next() override;
  Pcg32 pcg_;
};

}  // namespace orbiline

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

// The program's own generator: PCG32 (O'Neill's permuted congruential
// generator, XSH-RR output), the top 24 bits of each output as the fraction,
// so every result is exact in single precision and below 1.
class SeededRandom final : public RandomSource {
 public:
  SeededRandom() { seed(0); }
  void seed(int n) override;
  // The largest fraction the generator can return.
  static constexpr float kLargest = 16777215.0f / 16777216.0f;

 private:
  float next() override;
  std::uint64_t state_ = 0;
};

}  // namespace orbiline

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/random_source.h"

namespace orbiline {
namespace {

std::vector<float> drawMany(SeededRandom& random, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(random.draw());
  return out;
}

TEST(Pcg32, MatchesThePublishedReferenceOutputs) {
  // The generator's reference demonstration seeds with state 42, stream 54.
  Pcg32 pcg;
  pcg.seed(42u, 54u);
  const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                    0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (std::uint32_t value : expected) EXPECT_EQ(pcg.next(), value);
}

TEST(SeededRandom, EqualSeedsGiveEqualSequencesAndDifferentSeedsDiffer) {
  SeededRandom a, b;
  a.seed(17);
  b.seed(17);
  EXPECT_EQ(drawMany(a, 100), drawMany(b, 100));

  // Reseeding starts the sequence over.
  a.seed(17);
  SeededRandom c;
  c.seed(17);
  EXPECT_EQ(drawMany(a, 10), drawMany(c, 10));

  // Every clock second gives its own sequence.
  std::vector<std::vector<float>> firsts;
  for (int second = 0; second < 60; ++second) {
    SeededRandom r;
    r.seed(second);
    firsts.push_back(drawMany(r, 4));
  }
  for (int i = 0; i < 60; ++i) {
    for (int j = i + 1; j < 60; ++j) EXPECT_NE(firsts[i], firsts[j]) << i << " " << j;
  }
}

TEST(SeededRandom, FractionsAreWholeMultiplesOfTwoToTheMinus24BelowOne) {
  SeededRandom random;
  random.seed(3);
  double sum = 0.0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const float r = random.draw();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, SeededRandom::kLargest);
    const float scaled = r * 16777216.0f;
    ASSERT_EQ(scaled, std::floor(scaled));
    sum += r;
  }
  EXPECT_EQ(random.draws(), static_cast<std::uint64_t>(kDraws));
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(SeededRandom, LargestFractionTimesKFloorsBelowKUpToSixty) {
  // The program picks one of K choices as floor(r * K) with a
  // single-precision product; the largest r must not round up to K.
  for (int k = 1; k <= 60; ++k) {
    const float product = SeededRandom::kLargest * static_cast<float>(k);
    EXPECT_LT(std::floor(product), static_cast<float>(k)) << k;
  }
}

}  // namespace
}  // namespace orbiline

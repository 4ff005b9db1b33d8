#include "hosts/desktop/sdl_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace orbiline::desktop {
namespace {

TEST(DesktopScaling, WindowIsTheLargestMultipleOf320x240InMostOfTheDesktop) {
  struct Case {
    int w, h;
    Size expected;
  };
  const Case cases[] = {
      {1280, 1024, {960, 720}},   {1920, 1050, {960, 720}}, {2560, 1400, {1280, 960}},
      {3840, 2120, {2240, 1680}}, {640, 480, {320, 240}},   {300, 200, {320, 240}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initialWindowSize(c.w, c.h), c.expected) << c.w << "x" << c.h;
  }
}

TEST(DesktopScaling, WindowsAreHeldToTwiceTheDesktop) {
  EXPECT_EQ(largestWindowSide(1280, 1024, 0), 2560);
  EXPECT_EQ(largestWindowSide(3840 + 1920, 2160, 0), 11520);  // two screens side by side
  EXPECT_EQ(largestWindowSide(800, 600, 0), 2048);
  EXPECT_EQ(largestWindowSide(0, 0, 0), 2048);           // no screen known
  EXPECT_EQ(largestWindowSide(3840, 2160, 4096), 4096);  // the renderer's textures
  EXPECT_EQ(largestWindowSide(1280, 1024, 16384), 2560);
}

TEST(DesktopScaling, PictureIsTheLargestCentred4By3Area) {
  EXPECT_EQ(pictureArea(960, 720), (Rect{0, 0, 960, 720}));
  EXPECT_EQ(pictureArea(1920, 1080), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(pictureArea(800, 800), (Rect{0, 100, 800, 600}));
  EXPECT_EQ(pictureArea(1001, 750), (Rect{0, 0, 1000, 750}));
  EXPECT_EQ(pictureArea(0, 0), (Rect{}));
}

TEST(DesktopScaling, IntermediateIsTheWholeMultipleCoveringTheAreaWithinTheTextureLimit) {
  EXPECT_EQ(sharpScaleSize({0, 0, 960, 720}, 0, 0), (Size{960, 800}));
  EXPECT_EQ(sharpScaleSize({240, 0, 1440, 1080}, 16384, 16384), (Size{1600, 1200}));
  EXPECT_EQ(sharpScaleSize({0, 0, 320, 240}, 0, 0), (Size{320, 400}));
  EXPECT_EQ(sharpScaleSize({0, 0, 100, 75}, 0, 0), (Size{320, 200}));
  EXPECT_EQ(sharpScaleSize({0, 0, 2880, 2160}, 2048, 2048), (Size{1920, 2000}));
}

std::vector<std::uint32_t> randomPicture(unsigned seed) {
  const std::uint32_t colours[4] = {0xff000000u, 0xff55ffffu, 0xffff55ffu, 0xffffffffu};
  std::mt19937 random(seed);
  std::vector<std::uint32_t> picture(kScreenWidth * kScreenHeight);
  for (auto& p : picture) p = colours[random() % 4];
  return picture;
}

std::uint32_t sourceAt(const std::vector<std::uint32_t>& picture, int x, int y) {
  return picture[static_cast<std::size_t>(y) * kScreenWidth + x];
}

// A scaler with an output of its own, as a presenter gives it one: the
// picture's area inside a larger surface, the rest of which it must leave
// alone.
struct Scaled {
  static constexpr std::uint32_t kUntouched = 0x12345678u;
  static constexpr int kMargin = 3;  // columns and rows round the area

  Scaled(Size intermediate, Size output) { resize(intermediate, output); }
  void resize(Size intermediate, Size output) {
    scaler.resize(intermediate, output);
    pitch = static_cast<std::size_t>(output.w + 2 * kMargin);
    surface.assign(pitch * static_cast<std::size_t>(output.h + 2 * kMargin), kUntouched);
  }
  std::pair<int, int> scale(const std::vector<std::uint32_t>& source) {
    return scaler.scale(source.data(), &surface[kMargin * pitch + kMargin], pitch);
  }
  std::uint32_t at(int x, int y) const {
    return surface[static_cast<std::size_t>(y + kMargin) * pitch + x + kMargin];
  }
  // The area's pixels, row by row.
  std::vector<std::uint32_t> area() const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < scaler.output().h; ++y) {
      for (int x = 0; x < scaler.output().w; ++x) pixels.push_back(at(x, y));
    }
    return pixels;
  }
  // Pixels outside the area that were written.
  int spilled() const {
    int n = 0;
    for (int y = -kMargin; y < scaler.output().h + kMargin; ++y) {
      for (int x = -kMargin; x < scaler.output().w + kMargin; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < scaler.output().w && y < scaler.output().h;
        if (!inside && at(x, y) != kUntouched) ++n;
      }
    }
    return n;
  }

  SharpScaler scaler;
  std::size_t pitch = 0;
  std::vector<std::uint32_t> surface;
};

TEST(SharpScaler, WholeMultipleIsPlainNearestNeighbour) {
  const auto picture = randomPicture(1);
  for (const Size output : {Size{960, 600}, Size{1280, 1000}}) {
    Scaled scaled(output, output);
    EXPECT_EQ(scaled.scale(picture), (std::pair{0, output.h}));
    const int sx = output.w / kScreenWidth;
    const int sy = output.h / kScreenHeight;
    for (int y = 0; y < output.h; ++y) {
      for (int x = 0; x < output.w; ++x) {
        ASSERT_EQ(scaled.at(x, y), sourceAt(picture, x / sx, y / sy))
            << output.w << "x" << output.h << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(scaled.spilled(), 0);
  }
}

TEST(SharpScaler, EverySourcePixelCentreKeepsItsColourAndPixelsStayEven) {
  const auto picture = randomPicture(2);
  for (const Size output : {Size{960, 720}, Size{1000, 750}, Size{1440, 1080}}) {
    Scaled scaled(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
    scaled.scale(picture);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int ox = (2 * x + 1) * output.w / (2 * kScreenWidth);
        const int oy = (2 * y + 1) * output.h / (2 * kScreenHeight);
        ASSERT_EQ(scaled.at(ox, oy), sourceAt(picture, x, y))
            << output.w << "x" << output.h << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(scaled.spilled(), 0);
    // A picture of alternating rows: every row shows as a band of pure
    // colour of nearly the same height (they differ by at most one output
    // row), with at most one mixed row between two bands.
    std::vector<std::uint32_t> stripes(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      std::fill_n(&stripes[static_cast<std::size_t>(y) * kScreenWidth], kScreenWidth,
                  y % 2 ? 0xffffffffu : 0xff000000u);
    }
    scaled.resize(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
    scaled.scale(stripes);
    std::vector<int> bands;
    int mixedRun = 0;
    std::uint32_t last = 0;
    for (int oy = 0; oy < output.h; ++oy) {
      const std::uint32_t p = scaled.at(0, oy);
      if (p != 0xffffffffu && p != 0xff000000u) {
        ASSERT_LE(++mixedRun, 1) << output.w << "x" << output.h << " output row " << oy;
        continue;
      }
      mixedRun = 0;
      if (bands.empty() || p != last) bands.push_back(0);
      ++bands.back();
      last = p;
    }
    ASSERT_EQ(bands.size(), 200u);
    const auto [shortest, tallest] = std::minmax_element(bands.begin() + 1, bands.end() - 1);
    EXPECT_LE(*tallest - *shortest, 1) << output.w << "x" << output.h;
  }
}

TEST(SharpScaler, MixesEachChannelAloneWhateverTheirOrder) {
  // The same picture with its bytes in the opposite order scales to the
  // same pixels with their bytes in the opposite order: no channel leaks
  // into its neighbour, the alpha byte included.
  auto picture = randomPicture(4);
  for (std::size_t i = 0; i < picture.size(); i += 7) picture[i] = 0x80ff0001u;
  std::vector<std::uint32_t> swapped(picture.size());
  std::transform(picture.begin(), picture.end(), swapped.begin(),
                 [](std::uint32_t p) { return __builtin_bswap32(p); });
  const Size output{1000, 750};
  Scaled straight(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
  Scaled reversed(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
  straight.scale(picture);
  reversed.scale(swapped);
  const auto a = straight.area();
  const auto b = reversed.area();
  const std::set<std::uint32_t> sourceColours(picture.begin(), picture.end());
  int mixed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(__builtin_bswap32(a[i]), b[i]) << i;
    mixed += sourceColours.count(a[i]) == 0 ? 1 : 0;
  }
  EXPECT_GT(mixed, 0);  // the test saw blended pixels, not only copies
}

TEST(SharpScaler, RescalesOnlyTheRowsThatChanged) {
  auto picture = randomPicture(3);
  Scaled scaled({960, 800}, {960, 720});
  EXPECT_EQ(scaled.scale(picture), (std::pair{0, 720}));
  EXPECT_EQ(scaled.scaler.columns(), (std::pair{0, 960}));
  EXPECT_EQ(scaled.scale(picture), (std::pair{0, 0}));
  EXPECT_EQ(scaled.scaler.columns(), (std::pair{0, 0}));

  // What is outside the band is not written at all.
  std::vector<std::uint32_t> before = scaled.area();
  for (std::size_t i = 0; i < before.size(); ++i) {
    scaled.surface[(i / 960 + Scaled::kMargin) * scaled.pitch + i % 960 + Scaled::kMargin] =
        Scaled::kUntouched;
  }
  picture[100 * kScreenWidth + 7] ^= 0x00ffffffu;
  const auto [first, end] = scaled.scale(picture);
  EXPECT_LE(first, 360);  // source row 100 starts at output row 360
  EXPECT_GE(end, 364);
  EXPECT_LE(end - first, 6);
  // Source column 7 lies at output columns 21 to 24: only those changed.
  const auto [left, right] = scaled.scaler.columns();
  EXPECT_LE(left, 21);
  EXPECT_GE(right, 24);
  EXPECT_LE(right - left, 6);
  for (int y = first; y < end; ++y) {
    for (int x = 0; x < 960; ++x) {
      if (x < left || x >= right) {
        ASSERT_EQ(scaled.at(x, y), before[static_cast<std::size_t>(y) * 960 + x]) << x << "," << y;
      }
    }
  }
  for (int y = 0; y < 720; ++y) {
    const bool inBand = y >= first && y < end;
    EXPECT_EQ(scaled.at(500, y) != Scaled::kUntouched, inBand) << "row " << y;
  }

  Scaled fresh({960, 800}, {960, 720});
  fresh.scale(picture);
  for (int y = first; y < end; ++y) {
    for (int x = 0; x < 960; ++x) ASSERT_EQ(scaled.at(x, y), fresh.at(x, y)) << x << "," << y;
  }

  // A new size starts over with the whole picture.
  scaled.resize({960, 800}, {960, 720});
  EXPECT_EQ(scaled.scale(picture), (std::pair{0, 720}));
  EXPECT_EQ(scaled.area(), fresh.area());
}

TEST(DesktopScaling, IntegerScalingIsTheLargestWholeMultipleNearly4By3) {
  struct Case {
    int w, h;
    Rect expected;
  };
  const Case cases[] = {
      {1280, 1000, {0, 0, 1280, 1000}},    // 4x5, 4% flat
      {1300, 1010, {10, 5, 1280, 1000}},   // black bars round it
      {1920, 1200, {160, 0, 1600, 1200}},  // 5x6, exactly 4:3
      {1920, 1080, {320, 40, 1280, 1000}},
      {2560, 1440, {320, 20, 1920, 1400}},  // 6x7, 3% wide
      // Where no multiple comes near 4:3, the nearest and then the largest.
      {960, 720, {0, 60, 960, 600}},
      {320, 200, {0, 0, 320, 200}},
      {320, 199, pictureArea(320, 199)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integerArea(c.w, c.h), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(placePicture(Scale::Integer, c.w, c.h), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(placePicture(Scale::Sharp, c.w, c.h), pictureArea(c.w, c.h)) << c.w << "x" << c.h;
  }
}

TEST(PresentGate, AtMostOnePresentARefreshWhateverThePace) {
  constexpr std::int64_t kRefresh = 16'666'667;
  constexpr std::int64_t kSecond = 1'000'000'000;
  struct Case {
    int speed;
    std::int64_t jitter;  // how far each frame comes before or after its time
    int atMost, atLeast;  // presents in a second
  };
  const Case cases[] = {
      {1, 0, 61, 60}, {1, 3'000'000, 61, 60},  // every frame at 1x is shown, however late or early
      {2, 0, 61, 59}, {64, 0, 61, 59},        {64, 100'000, 61, 59},
  };
  for (const Case& c : cases) {
    PresentGate gate(kRefresh);
    int presents = 0;
    std::int64_t last = -kSecond;
    std::int64_t closest = kSecond;
    const std::int64_t frame = kSecond / 60 / c.speed;
    for (std::int64_t i = 0; i * frame < kSecond; ++i) {
      const std::int64_t now = 5 * kSecond + i * frame + (i % 2 ? c.jitter : -c.jitter);
      if (!gate.open(now)) {
        EXPECT_GT(gate.opensAt(), now);
        continue;
      }
      ++presents;
      if (presents > 1) closest = std::min(closest, now - last);
      last = now;
      gate.presented(now);
    }
    EXPECT_LE(presents, c.atMost) << "speed " << c.speed << " jitter " << c.jitter;
    EXPECT_GE(presents, c.atLeast) << "speed " << c.speed << " jitter " << c.jitter;
    if (c.speed > 1) {
      EXPECT_GE(closest, kRefresh / 2) << "speed " << c.speed;
    }
  }
  // After a rest the first picture goes at once.
  PresentGate gate(kRefresh);
  gate.presented(0);
  EXPECT_FALSE(gate.open(kRefresh / 4));
  EXPECT_TRUE(gate.open(10 * kRefresh));
}

}  // namespace
}  // namespace orbiline::desktop

#include "hosts/sdl_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

TEST(SharpScaler, WholeMultipleIsPlainNearestNeighbour) {
  const auto picture = randomPicture(1);
  SharpScaler scaler;
  scaler.resize({960, 600}, {960, 600});
  EXPECT_EQ(scaler.scale(picture.data()), (std::pair{0, 600}));
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(scaler.pixels()[static_cast<std::size_t>(y) * 960 + x],
                sourceAt(picture, x / 3, y / 3))
          << x << "," << y;
    }
  }
}

TEST(SharpScaler, EverySourcePixelCentreKeepsItsColourAndPixelsStayEven) {
  const auto picture = randomPicture(2);
  for (const Size output : {Size{960, 720}, Size{1000, 750}, Size{1440, 1080}}) {
    SharpScaler scaler;
    scaler.resize(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
    scaler.scale(picture.data());
    const auto& pixels = scaler.pixels();
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int ox = (2 * x + 1) * output.w / (2 * kScreenWidth);
        const int oy = (2 * y + 1) * output.h / (2 * kScreenHeight);
        ASSERT_EQ(pixels[static_cast<std::size_t>(oy) * output.w + ox], sourceAt(picture, x, y))
            << output.w << "x" << output.h << " at " << x << "," << y;
      }
    }
    // A picture of alternating rows: every row shows as a band of pure
    // colour of nearly the same height (they differ by at most one output
    // row), with at most one mixed row between two bands.
    std::vector<std::uint32_t> stripes(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      std::fill_n(&stripes[static_cast<std::size_t>(y) * kScreenWidth], kScreenWidth,
                  y % 2 ? 0xffffffffu : 0xff000000u);
    }
    scaler.resize(sharpScaleSize({0, 0, output.w, output.h}, 0, 0), output);
    scaler.scale(stripes.data());
    std::vector<int> bands;
    int mixedRun = 0;
    std::uint32_t last = 0;
    for (int oy = 0; oy < output.h; ++oy) {
      const std::uint32_t p = scaler.pixels()[static_cast<std::size_t>(oy) * output.w];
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

TEST(SharpScaler, RescalesOnlyTheRowsThatChanged) {
  auto picture = randomPicture(3);
  SharpScaler scaler;
  scaler.resize({960, 800}, {960, 720});
  EXPECT_EQ(scaler.scale(picture.data()), (std::pair{0, 720}));
  EXPECT_EQ(scaler.scale(picture.data()), (std::pair{0, 0}));

  picture[100 * kScreenWidth + 7] ^= 0x00ffffffu;
  const auto [first, end] = scaler.scale(picture.data());
  EXPECT_LE(first, 360);  // source row 100 starts at output row 360
  EXPECT_GE(end, 364);
  EXPECT_LE(end - first, 6);

  SharpScaler fresh;
  fresh.resize({960, 800}, {960, 720});
  fresh.scale(picture.data());
  EXPECT_EQ(scaler.pixels(), fresh.pixels());

  // A new size starts over with the whole picture.
  scaler.resize({960, 800}, {960, 720});
  EXPECT_EQ(scaler.scale(picture.data()), (std::pair{0, 720}));
}

}  // namespace
}  // namespace orbiline::desktop

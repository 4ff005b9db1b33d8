/*
 * Checks that changedArea, given two equally sized sets of 32-bit pixels, returns the tightest
 * rectangle around their differences. Each case lists pixels to alter in a copy of a plain picture
 * and the area that must come back.
 */
#include "hosts/common/changed_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace orbiline {
namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

struct Case {
  const char* name;
  std::vector<std::pair<int, int>> changed;  // the pixels that differ, x and y
  // Left, top, right, bottom. Right and bottom lie one past the last differing pixel, so the
  // single pixel (5, 7) gives 5, 7, 6, 8.
  ChangedArea area;
};

TEST(ChangedArea, IsTheSmallestRectangleAroundEveryDifferingPixel) {
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 7}}, {5, 7, 6, 8}},
      {"the corners", {{0, 0}, {319, 199}}, {0, 0, 320, 200}},
      // Two pixels on different rows and columns: the rectangle spans both.
      {"apart", {{300, 10}, {20, 150}}, {20, 10, 301, 151}},
      {"the last row", {{100, 199}, {101, 199}}, {100, 199, 102, 200}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> before(kPixels, 0xff000000u);
    std::vector<std::uint32_t> now = before;
    // Flipping the lowest bit is the smallest possible difference: 0xff000000 becomes 0xff000001.
    // A pixel listed twice would flip back.
    for (const auto& [x, y] : c.changed) now[static_cast<std::size_t>(y) * kScreenWidth + x] ^= 1;
    const ChangedArea area = changedArea(before, now);
    EXPECT_EQ(area, c.area) << c.name << ": " << area.left << "," << area.top << " to "
                            << area.right << "," << area.bottom;
    EXPECT_EQ(area.empty(), c.changed.empty()) << c.name;
  }
}

}  // namespace
}  // namespace orbiline

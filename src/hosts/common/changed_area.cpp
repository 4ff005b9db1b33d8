/*
 * Finds the rectangle by comparing each row from both ends and widening one running area.
 */
#include "hosts/common/changed_area.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "platform/picture.h"

namespace orbiline {

ChangedArea changedArea(std::span<const std::uint32_t> before, std::span<const std::uint32_t> now) {
  // Starts inside out, so the first differing row sets every edge and an unchanged picture stays
  // empty.
  ChangedArea area{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
    const auto was = before.subspan(at, kScreenWidth);
    const auto is = now.subspan(at, kScreenWidth);
    const auto first = std::mismatch(is.begin(), is.end(), was.begin()).first;
    if (first == is.end()) continue;
    // The row differs: its last differing pixel, from the right.
    const auto last = std::mismatch(is.rbegin(), is.rend(), was.rbegin()).first;
    area.left = std::min(area.left, static_cast<int>(first - is.begin()));
    // The base of a reverse iterator lies one past its pixel, already the exclusive edge: column 7
    // gives 8.
    area.right = std::max(area.right, static_cast<int>(last.base() - is.begin()));
    area.top = std::min(area.top, y);
    area.bottom = y + 1;
  }
  return area.empty() ? ChangedArea{} : area;
}

}  // namespace orbiline

#pragma once

#include <cstdint>
#include <span>

namespace orbiline {

// The rectangle of a 320x200 picture, as shown, that differs from what was
// shown before: columns left to right (exclusive), rows top to bottom
// (exclusive).  A host that sends its pixels somewhere (the page's canvas)
// sends only this.
struct ChangedArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const ChangedArea&, const ChangedArea&) = default;
};

// The smallest rectangle that holds every pixel in which `now` differs from
// `before`; empty when none does.  Both are 320x200 pixels, row by row.
ChangedArea changedArea(std::span<const std::uint32_t> before, std::span<const std::uint32_t> now);

}  // namespace orbiline

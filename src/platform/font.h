#pragma once

#include <array>
#include <cstdint>

namespace orbiline {

// Our own 8x8 font for printable ASCII (32-126).  Row 0 is the top row; bit 7
// of a row is its leftmost pixel.  Characters outside that range draw as a
// blank cell.
using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyphFor(char ch);

}  // namespace orbiline

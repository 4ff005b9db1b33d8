#include "platform/picture.h"

namespace orbiline {

namespace {

// The adapter's sixteen colours, from which the background (colour 0) is
// chosen.  The program only ever asks for 0, black.
constexpr std::array<Rgb, 16> kAdapterColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Colours 1-3 of the two palettes of the four-colour mode.
constexpr std::array<std::array<Rgb, 3>, 2> kPaletteColours = {{
    {{{0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}}},  // green, red, brown
    {{{0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0xAA}}},  // cyan, magenta, white
}};

}  // namespace

std::array<Rgb, 4> paletteColours(int background, int palette) {
  const auto& set = kPaletteColours[palette % 2 != 0 ? 1 : 0];
  return {kAdapterColours[static_cast<unsigned>(background) % 16], set[0], set[1], set[2]};
}

std::array<std::uint8_t, 12> toRgb(const Picture& picture) {
  const std::array<Rgb, 4> colours = paletteColours(picture.background, picture.palette);
  std::array<std::uint8_t, 12> rgb{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    rgb[3 * i] = colours[i].r;
    rgb[3 * i + 1] = colours[i].g;
    rgb[3 * i + 2] = colours[i].b;
  }
  return rgb;
}

}  // namespace orbiline

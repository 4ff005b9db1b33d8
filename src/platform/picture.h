#pragma once

#include <array>
#include <cstdint>

namespace orbiline {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The graphics screen as the adapter holds it: one colour index 0-3 per
// pixel, plus the background and palette selection that turn indices into
// colours only when a frame is shown.  A palette change therefore recolours
// the whole screen at once.
struct Picture {
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
  int background = 0;
  int palette = 1;
  // Bumped on every change of pixels or palette, so a host can skip
  // presenting a frame that looks like the last one.
  std::uint64_t version = 0;

  std::uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
};

// The four RGB colours for a background and palette: colour 0 black, palette 0
// green/red/brown, palette 1 cyan/magenta/white.
std::array<Rgb, 4> paletteColours(int background, int palette);

// The colours a picture's indices stand for as it is shown, as the files and
// the web page take them: twelve bytes, red, green and blue of each index in
// turn.  (The desktop's presenters build their own pixels from
// paletteColours, since they also show the monochrome monitors.)
std::array<std::uint8_t, 12> toRgb(const Picture& picture);

}  // namespace orbiline

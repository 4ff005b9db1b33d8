#include "hosts/common/look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orbiline {

namespace {

// Brightness as the eye sees it (ITU-R BT.601 weights), in thousandths.
int brightness(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

struct Phosphor {
  Monitor monitor;
  Rgb full;  // the phosphor at its brightest
};

constexpr std::array kPhosphors = {
    Phosphor{Monitor::Green, {0x33, 0xff, 0x33}},
    Phosphor{Monitor::Amber, {0xff, 0xb0, 0x00}},
    Phosphor{Monitor::Grey, {0xff, 0xff, 0xff}},
};

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
// A pixel this close to its colour (one step of a channel, in 8.8) is there.
constexpr int kArrived = 256;
// Longer than this between two shows (a stall, a pause) counts as this.
constexpr std::int64_t kLongestStep = 1'000'000'000;

}  // namespace

std::array<Rgb, 4> monitorColours(int background, int palette, Monitor monitor) {
  const std::array<Rgb, 4> colours = paletteColours(background, palette);
  const auto phosphor = std::find_if(kPhosphors.begin(), kPhosphors.end(),
                                     [&](const Phosphor& p) { return p.monitor == monitor; });
  if (phosphor == kPhosphors.end()) return colours;
  // The distinct brightnesses, darkest first; each colour gets the level of
  // its rank among them.
  std::array<int, 4> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = brightness(colours[i]);
  std::array<int, 4> ranked = levels;
  std::sort(ranked.begin(), ranked.end());
  const auto distinct =
      static_cast<int>(std::unique(ranked.begin(), ranked.end()) - ranked.begin());
  std::array<Rgb, 4> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int rank =
        static_cast<int>(std::find(ranked.begin(), ranked.end(), levels[i]) - ranked.begin());
    const int steps = std::max(1, distinct - 1);
    const auto channel = [&](std::uint8_t full) {
      return static_cast<std::uint8_t>((full * rank + steps / 2) / steps);
    };
    shown[i] = {channel(phosphor->full.r), channel(phosphor->full.g), channel(phosphor->full.b)};
  }
  return shown;
}

std::uint32_t PixelLayout::pixel(Rgb c) const {
  const std::uint32_t channels = (0xffu << redShift) | (0xffu << greenShift) | (0xffu << blueShift);
  return ~channels | (std::uint32_t{c.r} << redShift) | (std::uint32_t{c.g} << greenShift) |
         (std::uint32_t{c.b} << blueShift);
}

Rgb PixelLayout::colour(std::uint32_t p) const {
  return {static_cast<std::uint8_t>(p >> redShift), static_cast<std::uint8_t>(p >> greenShift),
          static_cast<std::uint8_t>(p >> blueShift)};
}

void Look::change(LookSettings settings) {
  if (settings.calm && !settings_.calm) shown_.clear();
  settings_ = settings;
  if (!settings_.calm) settling_ = false;
}

void Look::show(const Picture& picture, std::int64_t nowNanos, const PixelLayout& layout,
                std::span<std::uint32_t> out) {
  if (!settings_.calm) {
    const std::array<Rgb, 4> colours =
        monitorColours(picture.background, picture.palette, settings_.monitor);
    std::array<std::uint32_t, 4> pixel{};
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = layout.pixel(colours[i]);
    for (std::size_t i = 0; i < kPixels; ++i) out[i] = pixel[picture.pixels[i] & 3];
    return;
  }
  ease(picture, nowNanos);
  for (std::size_t i = 0; i < kPixels; ++i) {
    const std::uint16_t* c = &shown_[3 * i];
    out[i] =
        layout.pixel({static_cast<std::uint8_t>(c[0] >> 8), static_cast<std::uint8_t>(c[1] >> 8),
                      static_cast<std::uint8_t>(c[2] >> 8)});
  }
}

void Look::ease(const Picture& picture, std::int64_t nowNanos) {
  const std::array<Rgb, 4> colours =
      monitorColours(picture.background, picture.palette, settings_.monitor);
  std::array<std::array<int, 3>, 4> target{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    target[i] = {colours[i].r << 8, colours[i].g << 8, colours[i].b << 8};
  }
  if (shown_.empty()) {
    // Calm starts from the picture as it stands: there is nothing to ease.
    shown_.resize(3 * kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
      const auto& t = target[picture.pixels[i] & 3];
      for (std::size_t c = 0; c < 3; ++c) shown_[3 * i + c] = static_cast<std::uint16_t>(t[c]);
    }
    lastNanos_ = nowNanos;
    settling_ = false;
    return;
  }
  // The share of the way each pixel goes in the time since the last show,
  // in 256ths: the same however often the picture is shown.
  const std::int64_t step = std::clamp<std::int64_t>(nowNanos - lastNanos_, 0, kLongestStep);
  lastNanos_ = nowNanos;
  const double share = 1.0 - std::exp(-static_cast<double>(step) / static_cast<double>(kCalmNanos));
  const int towards = static_cast<int>(std::lround(share * 256));
  bool moving = false;
  for (std::size_t i = 0; i < kPixels; ++i) {
    const auto& t = target[picture.pixels[i] & 3];
    std::uint16_t* c = &shown_[3 * i];
    for (std::size_t k = 0; k < 3; ++k) {
      const int now = c[k];
      const int left = t[k] - now;
      if (left == 0) continue;
      if (std::abs(left) <= kArrived) {
        c[k] = static_cast<std::uint16_t>(t[k]);
        continue;
      }
      int move = left * towards / 256;
      if (move == 0) move = towards == 0 ? 0 : (left > 0 ? 1 : -1);
      c[k] = static_cast<std::uint16_t>(now + move);
      moving = true;
    }
  }
  settling_ = moving;
}

}  // namespace orbiline

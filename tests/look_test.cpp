#include "hosts/common/look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

TEST(MonitorColours, ColourShowsThePaletteAndMonochromeFourLevelsInBrightnessOrder) {
  for (int palette : {0, 1}) {
    for (int background = 0; background < 16; ++background) {
      EXPECT_EQ(monitorColours(background, palette, Monitor::Colour),
                paletteColours(background, palette));
      const auto colour = paletteColours(background, palette);
      const auto seen = [](Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
      for (const Monitor monitor : {Monitor::Green, Monitor::Amber, Monitor::Grey}) {
        const auto shown = monitorColours(background, palette, monitor);
        for (std::size_t i = 0; i < 4; ++i) {
          for (std::size_t j = 0; j < 4; ++j) {
            const int was = seen(colour[i]) - seen(colour[j]);
            const int now = seen(shown[i]) - seen(shown[j]);
            // Brighter stays brighter, equal stays equal.
            ASSERT_EQ((was > 0) - (was < 0), (now > 0) - (now < 0))
                << "palette " << palette << " background " << background << " colours " << i
                << " and " << j;
          }
        }
      }
    }
  }
  // Palette 0's green and brown are all but equally bright in colour; the
  // levels are evenly spaced, so they still look different: black, a third,
  // two thirds and all of the phosphor.
  EXPECT_EQ(monitorColours(0, 0, Monitor::Grey),
            (std::array<Rgb, 4>{{{0, 0, 0}, {170, 170, 170}, {85, 85, 85}, {255, 255, 255}}}));
  EXPECT_EQ(monitorColours(0, 1, Monitor::Amber),
            (std::array<Rgb, 4>{{{0, 0, 0}, {170, 117, 0}, {85, 59, 0}, {255, 176, 0}}}));
  EXPECT_EQ(monitorColours(0, 1, Monitor::Green)[3], (Rgb{0x33, 0xff, 0x33}));
}

TEST(MonitorColours, PixelsPutEachChannelInItsPlace) {
  const Rgb c{0x12, 0x34, 0x56};
  EXPECT_EQ((PixelLayout{16, 8, 0}.pixel(c)), 0xff123456u);   // ARGB and XRGB
  EXPECT_EQ((PixelLayout{0, 8, 16}.pixel(c)), 0xff563412u);   // ABGR
  EXPECT_EQ((PixelLayout{24, 16, 8}.pixel(c)), 0x123456ffu);  // RGBA
}

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
constexpr std::int64_t kFrame = 1'000'000'000 / 60;

// The whole picture's brightness as shown (ITU-R BT.601 weights), 0 to 255.
double brightness(const std::vector<std::uint32_t>& shown) {
  const PixelLayout layout;
  std::int64_t sum = 0;
  for (const std::uint32_t p : shown) {
    const Rgb c = layout.colour(p);
    sum += 299 * c.r + 587 * c.g + 114 * c.b;
  }
  return static_cast<double>(sum) / 1000.0 / static_cast<double>(shown.size());
}

// The random show's first flood as a person sees it at one present a frame:
// the largest change of the whole picture's brightness from one frame to
// the next, with calm and without.  The flood is the finale's two fills of
// every corridor, green in palette 0 and magenta in palette 1, up to the
// switch back to palette 0 that starts the mosaic.
struct Flashes {
  double plain = 0;
  double calm = 0;
  int frames = 0;      // measured
  bool whole = false;  // the mosaic came, so all of the flood was seen
};

Flashes largestChangesInTheFlood() {
  HeadlessHost::Options options;
  options.second = 7;
  options.idleSeconds = 5;
  options.limitSeconds = 5;
  HeadlessHost host(options, parseKeyScript("3{Enter}"));
  Look plain(LookSettings{Monitor::Colour, false});
  Look calm(LookSettings{Monitor::Colour, true});
  std::vector<std::uint32_t> shownPlain(kPixels), shownCalm(kPixels);
  Flashes largest;
  double lastPlain = 0, lastCalm = 0;
  enum class Phase { Before, Green, Magenta, Mosaic } phase = Phase::Before;
  FrameFunction onFrame;
  host.watch(onFrame);
  onFrame.call = [&](const Picture& picture, std::int64_t nanos) {
    plain.show(picture, nanos, PixelLayout{}, shownPlain);
    calm.show(picture, nanos, PixelLayout{}, shownCalm);
    const double p = brightness(shownPlain);
    const double c = brightness(shownCalm);
    const bool green = std::count(picture.pixels.begin(), picture.pixels.end(), 1) > 0;
    if (phase == Phase::Before && picture.palette == 0 && green) phase = Phase::Green;
    const bool measured = phase == Phase::Green || phase == Phase::Magenta;
    if (phase == Phase::Green && picture.palette == 1) phase = Phase::Magenta;
    if (phase == Phase::Magenta && picture.palette == 0) phase = Phase::Mosaic;
    if (measured) {
      largest.plain = std::max(largest.plain, std::abs(p - lastPlain));
      largest.calm = std::max(largest.calm, std::abs(c - lastCalm));
      ++largest.frames;
    }
    lastPlain = p;
    lastCalm = c;
  };
  Program program(host);
  program.run();
  largest.whole = phase == Phase::Mosaic;
  return largest;
}

TEST(Look, CalmHalvesTheLargestChangeOfBrightnessInTheFlood) {
  const Flashes f = largestChangesInTheFlood();
  // The flood spreads over dozens of frames, and without calm its largest
  // step is a clear jump; calm spreads each step over several frames.
  ASSERT_TRUE(f.whole);
  ASSERT_GT(f.frames, 40);
  EXPECT_GT(f.plain, 4.0);
  EXPECT_LT(f.calm, f.plain / 2) << "without calm " << f.plain << ", with calm " << f.calm;
}

TEST(Look, CalmArrivesAtThePictureAndStopsSettling) {
  Picture picture;
  std::fill(picture.pixels.begin(), picture.pixels.end(), 3);
  Look look(LookSettings{Monitor::Colour, true});
  std::vector<std::uint32_t> shown(kPixels);
  const PixelLayout layout;
  look.show(Picture{}, 0, layout, shown);  // black, as it starts
  EXPECT_FALSE(look.settling());
  look.show(picture, kFrame, layout, shown);
  // One frame in, the white has come part of the way, not all of it.
  const Rgb first = layout.colour(shown[0]);
  EXPECT_GT(first.r, 0);
  EXPECT_LT(first.r, 0xAA / 2);
  EXPECT_TRUE(look.settling());
  // However often it is shown, the same time brings it the same way.
  Look often(LookSettings{Monitor::Colour, true});
  std::vector<std::uint32_t> shownOften(kPixels);
  often.show(Picture{}, 0, layout, shownOften);
  for (int k = 1; k <= 4; ++k) often.show(picture, k * kFrame / 4, layout, shownOften);
  EXPECT_NEAR(layout.colour(shownOften[0]).r, first.r, 2);
  // Within a second it is there, exactly, and says so.
  int frames = 1;
  while (look.settling() && frames < 60) look.show(picture, ++frames * kFrame, layout, shown);
  EXPECT_FALSE(look.settling());
  EXPECT_LT(frames, 30);
  EXPECT_EQ(layout.colour(shown[kPixels - 1]), paletteColours(0, 1)[3]);
}

TEST(Look, WithoutCalmEachPixelIsItsColourOnTheMonitor) {
  Picture picture;
  for (std::size_t i = 0; i < kPixels; ++i) picture.pixels[i] = static_cast<std::uint8_t>(i % 4);
  picture.palette = 0;
  for (const Monitor monitor : {Monitor::Colour, Monitor::Amber}) {
    Look look(LookSettings{monitor, false});
    std::vector<std::uint32_t> shown(kPixels);
    const PixelLayout rgba{0, 8, 16};
    look.show(picture, 0, rgba, shown);
    const auto colours = monitorColours(0, 0, monitor);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(rgba.colour(shown[i]), colours[i % 4]);
    EXPECT_FALSE(look.settling());
  }
}

}  // namespace
}  // namespace orbiline

/*
 * Checks the parts of a desktop host that need no open window or sound device: key mapping,
 * picture sizes, the sharp scaler, the frame pacer and the tone generator. Key presses split two
 * ways, into strings for the program and commands for the host. Sizes flow from the picture area
 * to an intermediate size and on to the scaler, which reports the output rows it redrew. Scaler,
 * pacer and generator keep state between calls, so the order of calls in their tests matters.
 */
#include "hosts/sdl_host.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace orbiline::desktop {
namespace {

// The string is two characters, a zero and then the scan code, so ext(72) is a zero followed by H.
// The zero is built by count because a literal starting with a zero would give an empty string.
std::string ext(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

TEST(DesktopKeys, PressedKeysGiveThePcKeyStrings) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode key;
    std::uint16_t mod;
    std::string expected;
  };
  // An empty string means the press gives no key here. Ctrl gives the letter's place in the
  // alphabet: the Q position, on a layout that puts a there, yields 1, and z yields 26 (0x1a) even
  // with Shift held.
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "\r"},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "\t"},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ext(72)},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, ext(80)},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, ext(75)},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM, ext(77)},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, ext(71)},
      {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, ext(79)},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, ext(73)},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ext(82)},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, ext(83)},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, ext(59)},
      {SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, ext(63)},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, ext(68)},
      // The keypad's cursor keys only while Num Lock is off.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, ext(72)},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, ""},
      // Ctrl+letter by the letter the layout puts there; Ctrl+Pause is Ctrl-Break.
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, "\x03"},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL, "\x01"},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "\x1a"},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, "\x03"},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, ""},
      // Printable keys come as text; Ctrl+Alt is AltGr on some systems.
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, ""},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ""},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_RALT, ""},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, ""},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyStringFor(c.scancode, c.key, c.mod), c.expected)
        << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
  }
}

TEST(DesktopKeys, FullscreenAndPaceKeysStayWithTheHost) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t mod;
    HostKey expected;
  };
  const Case cases[] = {
      {SDLK_F11, KMOD_NONE, HostKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, HostKey::ToggleFullscreen},
      {SDLK_F12, KMOD_LCTRL, HostKey::Faster},
      {SDLK_F11, KMOD_RCTRL, HostKey::Slower},
      {SDLK_RETURN, KMOD_NONE, HostKey::None},
      {SDLK_F12, KMOD_NONE, HostKey::None},
      {SDLK_F10, KMOD_LCTRL, HostKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostKeyFor(c.key, c.mod), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

TEST(DesktopKeys, TextKeepsPrintableAsciiOnly) {
  EXPECT_EQ(keyStringsForText("aZ~ 0"), (std::vector<std::string>{"a", "Z", "~", " ", "0"}));
  // A multi-byte character and the delete character have no PC code.
  EXPECT_EQ(keyStringsForText("\xc3\xa9x\x7f"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(keyStringsForText("").empty());
}

TEST(DesktopScaling, WindowIsTheLargestMultipleOf320x240InMostOfTheDesktop) {
  struct Case {
    int w, h;
    Size expected;
  };
  // At 2560x1400 five times 320x240 would take 1200 of 1400 rows, about 86%, so four times is
  // chosen; at 3840x2120 seven times takes 1680 of 2120, about 79%, and passes. A desktop smaller
  // than one unit still gets 320x240.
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
  // Height is the limit here: 1080 * 4 / 3 = 1440 columns, and the 480 left over are split into
  // 240 on each side.
  EXPECT_EQ(pictureArea(1920, 1080), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(pictureArea(800, 800), (Rect{0, 100, 800, 600}));
  EXPECT_EQ(pictureArea(1001, 750), (Rect{0, 0, 1000, 750}));
  EXPECT_EQ(pictureArea(0, 0), (Rect{}));
}

TEST(DesktopScaling, IntermediateIsTheWholeMultipleCoveringTheAreaWithinTheTextureLimit) {
  // The source is 320x200 and each direction rounds up by itself: 960 / 320 = 3 gives 960, while
  // 720 / 200 = 3.6 becomes 4 and gives 800. A limit of 0 means none.
  EXPECT_EQ(sharpScaleSize({0, 0, 960, 720}, 0, 0), (Size{960, 800}));
  EXPECT_EQ(sharpScaleSize({240, 0, 1440, 1080}, 16384, 16384), (Size{1600, 1200}));
  EXPECT_EQ(sharpScaleSize({0, 0, 320, 240}, 0, 0), (Size{320, 400}));
  EXPECT_EQ(sharpScaleSize({0, 0, 100, 75}, 0, 0), (Size{320, 200}));
  // Nine and eleven times would be 2880x2200; the limit of 2048 cuts them to the largest multiples
  // that fit, 6 * 320 and 10 * 200.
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
  // The intermediate size comes first, the output size second. With both equal and exactly three
  // times the source, no blending is left to do.
  scaler.resize({960, 600}, {960, 600});
  // The result is the first redrawn output row and the row after the last; a first call redraws
  // all 600.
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
        // The centre x + 0.5 is scaled in whole numbers by doubling both sides: for x = 7 at width
        // 1000, 15 * 1000 / 640 = 23, inside the pixel's span from 21.875 to 25.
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
        // A mixed row leaves last as it was, so the next pure row is compared with the band before
        // the blend.
        ASSERT_LE(++mixedRun, 1) << output.w << "x" << output.h << " output row " << oy;
        continue;
      }
      mixedRun = 0;
      if (bands.empty() || p != last) bands.push_back(0);
      ++bands.back();
      last = p;
    }
    ASSERT_EQ(bands.size(), 200u);
    // The outermost bands are left out because they have a neighbour to blend with on one side
    // only.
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
  // Source row 100 covers output rows from 360 to 363.6 and so touches four; the other two allow
  // for blending into a neighbour on each side.
  EXPECT_LE(end - first, 6);

  SharpScaler fresh;
  fresh.resize({960, 800}, {960, 720});
  fresh.scale(picture.data());
  // A partial redraw has to leave the same picture as a full one; stale blended rows at the edge
  // of the range would show here.
  EXPECT_EQ(scaler.pixels(), fresh.pixels());

  // A new size starts over with the whole picture.
  scaler.resize({960, 800}, {960, 720});
  EXPECT_EQ(scaler.scale(picture.data()), (std::pair{0, 720}));
}

constexpr std::int64_t kMs = 1'000'000;

TEST(FramePacer, FramesAreDueAtTheOriginPlusVirtualTime) {
  FramePacer pacer;
  EXPECT_EQ(pacer.deadline(5 * kMs, 1000 * kMs), 1000 * kMs);  // the first frame sets the origin
  // Virtual time 5 at 1000 puts the origin at 995 ms, so 21 is due at 1016 although the call comes
  // at 1001.
  EXPECT_EQ(pacer.deadline(21 * kMs, 1001 * kMs), 1016 * kMs);
  // Deadlines are absolute: a late frame does not push the later ones back.
  EXPECT_EQ(pacer.deadline(37 * kMs, 1030 * kMs), 1032 * kMs);
  // Up to the limit the program catches up (the deadline is past, no sleep).
  EXPECT_EQ(pacer.deadline(53 * kMs, 1048 * kMs + FramePacer::kMaxLag), 1048 * kMs);
}

TEST(FramePacer, AStallMovesTheOriginInsteadOfRacing) {
  FramePacer pacer;
  pacer.deadline(0, 0);
  const std::int64_t wake = 3000 * kMs;  // stopped for three seconds
  // The frame was due at 16 ms and a lag of 2984 ms is beyond the limit, so it is due at once and
  // the origin moves to 2984; the next frame, at 32, then falls due at 3016.
  EXPECT_EQ(pacer.deadline(16 * kMs, wake), wake);
  EXPECT_EQ(pacer.deadline(32 * kMs, wake + kMs), wake + 16 * kMs);
}

TEST(FramePacer, SpeedDoublesAndHalvesBackToOneTimes) {
  FramePacer pacer;
  pacer.deadline(0, 0);
  pacer.slower();
  EXPECT_EQ(pacer.speed(), 1);
  pacer.faster();
  EXPECT_EQ(pacer.speed(), 2);
  // The change starts afresh from the next frame: no jump, no stall.
  EXPECT_EQ(pacer.deadline(100 * kMs, 90 * kMs), 90 * kMs);
  // At double speed the 1000 ms of virtual time since the last frame take 500 ms, counted from the
  // new start at 90.
  EXPECT_EQ(pacer.deadline(1100 * kMs, 91 * kMs), 590 * kMs);
  pacer.faster();
  EXPECT_EQ(pacer.speed(), 4);
  pacer.slower();
  pacer.slower();
  pacer.slower();
  EXPECT_EQ(pacer.speed(), 1);
  for (int i = 0; i < 20; ++i) pacer.faster();
  EXPECT_EQ(pacer.speed(), FramePacer::kMaxSpeed);
}

constexpr int kRate = 48000;

std::vector<std::int16_t> render(ToneGenerator& tone, double seconds) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate));
  // In pieces of a typical device buffer, as the audio callback asks.
  for (std::size_t i = 0; i < out.size(); i += 512) {
    tone.render(&out[i], static_cast<int>(std::min<std::size_t>(512, out.size() - i)));
  }
  return out;
}

// Lengths of the runs of samples with the same sign, silence left out.
std::vector<int> halfPeriods(const std::vector<std::int16_t>& samples) {
  std::vector<int> runs;
  int sign = 0;
  for (std::int16_t s : samples) {
    // The sign is 1, 0 or -1. Zeros are skipped without ending a run, so 0, 5, 5, 0, 5, -5 counts
    // as runs of 3 and 1.
    const int now = (s > 0) - (s < 0);
    if (now == 0) continue;
    if (now != sign) runs.push_back(0);
    ++runs.back();
    sign = now;
  }
  return runs;
}

TEST(ToneGenerator, SquareWaveAtItsFrequencyForItsTime) {
  ToneGenerator tone(kRate);
  EXPECT_TRUE(tone.silent());
  tone.start(800, 0.25);
  const auto out = render(tone, 0.3);
  // Searching from the back makes rend() minus the hit the count of samples up to and including
  // the last sound.
  const auto lastSound =
      std::find_if(out.rbegin(), out.rend(), [](std::int16_t s) { return s != 0; });
  const double sounded = static_cast<double>(out.rend() - lastSound) / kRate;
  EXPECT_NEAR(sounded, 0.25 + ToneGenerator::kRampSeconds, 0.001);
  const auto runs = halfPeriods(out);
  // 800 Hz: 1600 half periods a second (ramp included), each 30 samples.
  EXPECT_NEAR(static_cast<double>(runs.size()), (0.25 + ToneGenerator::kRampSeconds) * 1600, 2);
  // The first and last runs can be cut short by the ramps, so they are skipped; i + 1 < size()
  // avoids subtracting from an unsigned zero.
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 30, 1) << i;
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), ToneGenerator::kAmplitude);
  EXPECT_TRUE(tone.silent());
}

TEST(ToneGenerator, StartsAndStopsWithoutAJump) {
  ToneGenerator tone(kRate);
  tone.start(1000, 1.0);
  auto out = render(tone, 0.1);
  // The most the level may move in one sample while ramping; the 1 added below allows for
  // rounding.
  const int rampStep =
      ToneGenerator::kAmplitude / static_cast<int>(ToneGenerator::kRampSeconds * kRate);
  EXPECT_LE(std::abs(out[0]), rampStep + 1);
  tone.stop();
  out = render(tone, 0.01);
  // From where it was, the level falls to nothing within the ramp.
  const std::size_t ramp = static_cast<std::size_t>(ToneGenerator::kRampSeconds * kRate);
  // The bound falls in a straight line from full amplitude to 0 at the end of the ramp. min stops
  // the unsigned subtraction from wrapping for later samples, where the bound stays 0.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int bound =
        static_cast<int>(ToneGenerator::kAmplitude * (ramp - std::min(i, ramp)) / ramp);
    ASSERT_LE(std::abs(out[i]), bound + 1) << i;
  }
  EXPECT_TRUE(tone.silent());
}

TEST(ToneGenerator, ANewToneCarriesOnFromThePhaseOfTheLast) {
  // The line editor's chirp: 1000 Hz then at once 500 Hz.
  ToneGenerator tone(kRate);
  // 494 samples are 20 half periods of 24 and 14 samples more. With the phase carried on, the
  // remaining 10/24 of a half period lasts 20 samples at 500 Hz, so the run at the change is about
  // 34 long.
  tone.start(1000, 0.0103);  // ends part way through a half period
  auto out = render(tone, 0.0103);
  tone.start(500, 0.05);
  const auto rest = render(tone, 0.05);
  out.insert(out.end(), rest.begin(), rest.end());
  const auto runs = halfPeriods(out);
  // No half period shorter than 1000 Hz's (24 samples), none longer than
  // 500 Hz's (48); the one at the change lies between.
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_GE(runs[i], 23) << i;
    EXPECT_LE(runs[i], 49) << i;
  }
}

}  // namespace
}  // namespace orbiline::desktop

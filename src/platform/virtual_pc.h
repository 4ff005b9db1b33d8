#pragma once

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "platform/picture.h"
#include "platform/random_source.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {

// One PC: the picture, the type-ahead queue, the clock, the speaker and the
// screen, keyboard and number services, wired to one host.  A test may build
// as many as it likes; a scripted random source may stand in for the
// program's own.
struct VirtualPc {
  explicit VirtualPc(Host& h, RandomSource* randomOverride = nullptr)
      : host(h),
        clock(h, picture, keys),
        speaker(clock, h),
        screen(picture, clock, speaker, h),
        random(randomOverride ? *randomOverride : ownRandom),
        keyboard(keys, clock, screen, speaker, h),
        numbers(clock, random, h) {}

  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  Host& host;
  Picture picture;
  KeyQueue keys;
  VirtualClock clock;
  Speaker speaker;
  ScreenServices screen;
  SeededRandom ownRandom;
  RandomSource& random;
  KeyboardServices keyboard;
  NumberServices numbers;
};

}  // namespace orbiline

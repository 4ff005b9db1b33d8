#pragma once

#include <filesystem>
#include <string>

#include "hosts/headless/headless_host.h"
#include "io/png_file.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline::testing {

// The screen half of a virtual PC on a headless host, without the keyboard,
// so the screen services can be tested on their own.
struct ScreenRig {
  explicit ScreenRig(HeadlessHost::Options options = {})
      : host(options),
        clock(host, picture, keys),
        speaker(clock, host),
        screen(picture, clock, speaker, host) {
    host.watch(onFrame);
  }

  int countColour(int colour) const {
    int n = 0;
    for (auto p : picture.pixels) n += p == colour;
    return n;
  }

  HeadlessHost host;
  // Told of every frame the host shows.
  FrameFunction onFrame;
  Picture picture;
  KeyQueue keys;
  VirtualClock clock;
  Speaker speaker;
  ScreenServices screen;
};

// Writes a picture to the test output folder, for a look or beside a failed
// golden comparison; returns the path.
inline std::string writeTestPicture(const Picture& picture, const std::string& name) {
  std::filesystem::create_directories(ORBILINE_TEST_OUTPUT_DIR);
  const std::string path = std::string(ORBILINE_TEST_OUTPUT_DIR) + "/" + name;
  writePng(path, renderPicture(picture));
  return path;
}

}  // namespace orbiline::testing

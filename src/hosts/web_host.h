#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/frame_pacer.h"
#include "platform/host.h"

namespace orbiline {

// The host of the web page: the picture drawn into a <canvas>, keys from the
// page's keydown events, tones through WebAudio.  The program's one thread
// yields to the browser at every frame boundary (emscripten's asyncify), so
// the page never freezes and the pace matches the desktop.
//
// For the page's own tests the clock's seconds can be fixed with the query
// parameter ?second=S (0-59), so a run in the browser draws the same mazes as
// orbiline-replay --second S.
class WebHost final : public Host {
 public:
  WebHost();

  bool hasColourScreen() override;
  void enterGraphics() override;
  void leaveGraphics() override;
  void writeTerminal(std::string_view text) override;
  std::optional<EndReason> frame(const Picture& picture, std::int64_t virtualNanos,
                                 KeyQueue& keys) override;
  std::optional<EndReason> idlePoll(std::int64_t virtualNanos, KeyQueue& keys) override;
  void startTone(double hz, double seconds, std::int64_t virtualNanos) override;
  void stopTone(std::int64_t virtualNanos) override;
  int clockSeconds() override;

 private:
  // `waiting`: the program is polling an empty queue, so an empty page queue
  // means it waits for the user.
  void takeKeys(KeyQueue& keys, bool waiting);
  void waitForWallClock(std::int64_t virtualNanos);

  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  FramePacer pacer_;
};

}  // namespace orbiline

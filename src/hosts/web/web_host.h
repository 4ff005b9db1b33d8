#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/common/frame_pacer.h"
#include "platform/host.h"

namespace orbiline {

// The host of the web page: the picture drawn into a <canvas>, keys from the
// page (its keydown events, its on-screen keys and swipes), tones through
// WebAudio.  The program's one thread yields to the browser at every frame
// boundary (emscripten's asyncify), so the page never freezes and the pace
// matches the desktop.  While the page is paused the thread waits at the
// frame boundary, so virtual time stands still, and the pace goes on from
// where it stood.
//
// The clock's second can be fixed with the page's ?second=S (0-59), so a run
// in the browser draws the same mazes as orbiline-replay --second S and a
// shared link builds the same maze again.
class WebHost final : public Host {
 public:
  // Told after every frame, once the keys are taken: the page's entry point
  // mirrors what it needs of the run to the page.
  class FrameObserver {
   public:
    virtual ~FrameObserver() = default;
    virtual void afterFrame() = 0;
  };

  WebHost();

  void observeFrames(FrameObserver* observer) { observer_ = observer; }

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
  void waitWhilePaused();
  void waitForWallClock(std::int64_t virtualNanos);

  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  FramePacer pacer_;
  // Wall time spent paused, left out of what the pacer sees.
  double pausedMs_ = 0;
  FrameObserver* observer_ = nullptr;
};

}  // namespace orbiline

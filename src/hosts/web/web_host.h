#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/common/frame_pacer.h"
#include "hosts/common/look.h"
#include "hosts/common/page_settings.h"
#include "hosts/common/run_watch.h"

namespace orbiline {

// The host of the web page: the picture drawn into a <canvas> through the
// look (monitor colours, calm), keys from the page (its keydown events, its
// on-screen keys and swipes), tones through WebAudio.  The program's one
// thread yields to the browser at every frame boundary (emscripten's
// asyncify), so the page never freezes and the pace matches the desktop.
// While the page is paused the thread waits at the frame boundary, so
// virtual time stands still, and the pace goes on from where it stood.
//
// The page hands over its settings in one piece (PageSettings): the clock's
// second a shared link fixes, and the look the user chose.
class WebHost final : public WatchedHost {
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
  void waitWhilePaused();
  void waitForWallClock(std::int64_t virtualNanos);
  // The page's settings again, when the user has changed one.
  bool takeSettings();
  void show(const Picture& picture);

  PageSettings settings_;
  int settingsVersion_ = -1;
  Look look_;
  std::vector<std::uint32_t> pixels_;  // the picture as the canvas shows it, RGBA bytes
  std::vector<std::uint32_t> next_;    // the picture as it is to be shown next
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  FramePacer pacer_;
  // Wall time spent paused, left out of what the pacer sees.
  double pausedMs_ = 0;
  std::optional<int> second_;  // the clock's second, once read
};

}  // namespace orbiline

#include "hosts/web_host.h"

#include <emscripten.h>

#include <array>
#include <string>

#include "hosts/wall_clock.h"

namespace orbiline {

namespace {

// The page side of the seam: small functions of our own, no emscripten ports.
// The page's script (web/page.js) defines window.orbiline with the canvas,
// the key queue, the pause and the audio.

// clang-format off
EM_JS(void, jsShowFrame, (const std::uint8_t* indices, const std::uint8_t* rgb), {
  window.orbiline.showFrame(HEAPU8.subarray(indices, indices + 64000), HEAPU8.subarray(rgb, rgb + 12));
});
EM_JS(void, jsFrameTime, (double virtualMs), { window.orbiline.frameTime(virtualMs); });
EM_JS(int, jsNextKey, (char* out, int waiting), {
  const key = window.orbiline.nextKey(waiting !== 0);
  if (key === null) return -1;
  for (let i = 0; i < key.length; i++) HEAPU8[out + i] = key[i];
  return key.length;
});
EM_JS(void, jsStartTone, (double hz, double seconds), { window.orbiline.startTone(hz, seconds); });
EM_JS(void, jsStopTone, (), { window.orbiline.stopTone(); });
EM_JS(void, jsLeaveGraphics, (), { window.orbiline.leaveGraphics(); });
EM_JS(void, jsWriteTerminal, (const char* text, int length), {
  window.orbiline.writeTerminal(UTF8ToString(text, length));
});
EM_JS(double, jsNowMs, (), { return performance.now(); });
EM_JS(double, jsWallMillis, (), { return Date.now(); });
// The page's ?second=S, or -1 for the real clock.
EM_JS(int, jsFixedSecond, (), { return window.orbiline.fixedSecond(); });
EM_JS(void, jsClockRead, (int second), { window.orbiline.clockRead(second); });
EM_JS(int, jsPaused, (), { return window.orbiline.paused ? 1 : 0; });
// clang-format on

constexpr double kNanosPerMs = 1e6;
// Further behind the wall clock than this (a background tab, a stalled
// machine) and the pace resyncs instead of racing to catch up.
constexpr double kMaxLagMs = 250;
// The longest key string: a zero and a scan code.
constexpr std::size_t kKeyBuffer = 8;
// How often a paused page is asked whether to go on: soon enough that a
// press of the button feels at once.
constexpr unsigned kPausePollMs = 40;

}  // namespace

WebHost::WebHost() = default;

bool WebHost::hasColourScreen() { return true; }
void WebHost::enterGraphics() {}
void WebHost::leaveGraphics() { jsLeaveGraphics(); }

void WebHost::writeTerminal(std::string_view text) {
  jsWriteTerminal(text.data(), static_cast<int>(text.size()));
}

void WebHost::takeKeys(KeyQueue& keys, bool waiting) {
  std::array<char, kKeyBuffer> buffer{};
  // Only a first look that finds nothing means the program waits for the
  // user; after a key has come, it has that key to deal with first.  A key
  // that finds the type-ahead queue full is lost, as on the PC.
  for (int n; (n = jsNextKey(buffer.data(), waiting ? 1 : 0)) >= 0; waiting = false) {
    keys.push(std::string(buffer.data(), static_cast<std::size_t>(n)));
  }
}

void WebHost::waitWhilePaused() {
  if (!jsPaused()) return;
  while (jsPaused()) emscripten_sleep(kPausePollMs);
  // Virtual time stood still; racing to make up the pause would rush
  // whatever was being drawn.
  originMs_.reset();
}

void WebHost::waitForWallClock(std::int64_t virtualNanos) {
  const double now = jsNowMs();
  const double virtualMs = static_cast<double>(virtualNanos) / kNanosPerMs;
  if (!originMs_ || now - (*originMs_ + virtualMs) > kMaxLagMs) originMs_ = now - virtualMs;
  const double wait = *originMs_ + virtualMs - now;
  jsFrameTime(virtualMs);
  // Sleeping also yields to the browser, which is what keeps the page alive:
  // even a frame that is late sleeps for no time rather than not at all.
  emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait) : 0);
}

std::optional<EndReason> WebHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  // Every change of pixels or colours bumps the version, so an unchanged
  // picture needs no new upload to the canvas.
  if (picture.version != shownVersion_) {
    const auto colours = paletteColours(picture.background, picture.palette);
    std::array<std::uint8_t, 12> rgb{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      rgb[3 * i] = colours[i].r;
      rgb[3 * i + 1] = colours[i].g;
      rgb[3 * i + 2] = colours[i].b;
    }
    jsShowFrame(picture.pixels.data(), rgb.data());
    shownVersion_ = picture.version;
  }
  waitWhilePaused();
  waitForWallClock(virtualNanos);
  takeKeys(keys, false);
  if (observer_) observer_();
  return std::nullopt;
}

std::optional<EndReason> WebHost::idlePoll(std::int64_t, KeyQueue& keys) {
  takeKeys(keys, true);
  return std::nullopt;
}

void WebHost::startTone(double hz, double seconds, std::int64_t) { jsStartTone(hz, seconds); }
void WebHost::stopTone(std::int64_t) { jsStopTone(); }
int WebHost::clockSeconds() {
  const int fixed = jsFixedSecond();
  const int second =
      fixed >= 0 ? fixed : nearestSecondOfMinute(static_cast<std::int64_t>(jsWallMillis()));
  // The page puts the second into the link that shares a maze.
  jsClockRead(second);
  return second;
}

}  // namespace orbiline

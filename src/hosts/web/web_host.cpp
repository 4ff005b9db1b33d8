#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/common/changed_area.h"
#include "hosts/common/wall_clock.h"
#include "platform/pc_keys.h"

namespace orbiline {

namespace {

// The page side of the seam: small functions of our own, no emscripten ports.
// The page's script (web/page.js) defines window.orbiline with the canvas,
// the key queue, the pause and the audio.

// clang-format off
// The picture as shown, 320 x 200 pixels of RGBA bytes, of which only the
// rectangle at x, y, width w and height h has changed since the last call.
EM_JS(void, jsShowRect, (const std::uint32_t* rgba, int x, int y, int w, int h), {
  window.orbiline.showRect(HEAPU8.subarray(rgba, rgba + 256000), x, y, w, h);
});
// The page's settings as one query string, and a count that goes up each
// time the user changes one.
EM_JS(int, jsSettings, (char* out, int size), {
  const text = window.orbiline.settings();
  const n = Math.min(lengthBytesUTF8(text), size - 1);
  stringToUTF8(text, out, size);
  return n;
});
EM_JS(int, jsSettingsVersion, (), { return window.orbiline.settingsVersion; });
EM_JS(void, jsFrameTime, (double virtualMs), { window.orbiline.frameTime(virtualMs); });
// The page hands over a key as the character typed or the key's name
// ("Up", "Ctrl-A"); the PC's codes for the names are the program's own.
EM_JS(int, jsNextKey, (char* out, int size, int waiting), {
  const key = window.orbiline.nextKey(waiting !== 0);
  if (key === null) return -1;
  const n = Math.min(key.length, size);
  for (let i = 0; i < n; i++) HEAPU8[out + i] = key.charCodeAt(i);
  return n;
});
EM_JS(void, jsStartTone, (double hz, double seconds), { window.orbiline.startTone(hz, seconds); });
EM_JS(void, jsStopTone, (), { window.orbiline.stopTone(); });
EM_JS(void, jsLeaveGraphics, (), { window.orbiline.leaveGraphics(); });
EM_JS(void, jsWriteTerminal, (const char* text, int length), {
  window.orbiline.writeTerminal(UTF8ToString(text, length));
});
EM_JS(double, jsNowMs, (), { return performance.now(); });
EM_JS(double, jsWallMillis, (), { return Date.now(); });
EM_JS(void, jsClockRead, (int second), { window.orbiline.clockRead(second); });
EM_JS(int, jsPaused, (), { return window.orbiline.paused ? 1 : 0; });
// clang-format on

constexpr double kNanosPerMs = 1e6;
// Room for the page's settings: a few short names and values.
constexpr std::size_t kSettingsBuffer = 256;
// RGBA bytes as the canvas takes them.
constexpr PixelLayout kRgba{0, 8, 16};
// Room for the longest key name the page sends, "Ctrl-Break", and its end.
constexpr std::size_t kKeyBuffer = 16;
// How often a paused page is asked whether to go on: soon enough that a
// press of the button feels at once.
constexpr unsigned kPausePollMs = 40;

// The PC key string for what the page sends: a typed character is itself, a
// name is looked up as a key script's would be.  "" for a name the PC has no
// key for.
std::string pcKeyFor(std::string_view sent) {
  if (sent.size() == 1) return std::string(sent);
  if (const std::optional<std::string_view> key = keys::namedKey(sent)) return std::string(*key);
  if (const std::optional<char> control = keys::controlKeyNamed(sent)) {
    return std::string(1, *control);
  }
  return "";
}

}  // namespace

WebHost::WebHost()
    : pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight), next_(pixels_.size()) {
  takeSettings();
}

bool WebHost::takeSettings() {
  const int version = jsSettingsVersion();
  if (version == settingsVersion_) return false;
  settingsVersion_ = version;
  std::array<char, kSettingsBuffer> buffer{};
  const int n = jsSettings(buffer.data(), static_cast<int>(buffer.size()));
  settings_ = readPageSettings(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  look_.change(settings_.look);
  return true;
}

void WebHost::show(const Picture& picture) {
  const bool changedLook = takeSettings();
  // Every change of pixels or colours bumps the version, so an unchanged
  // picture needs no conversion and no upload to the canvas, unless the
  // look is still easing or has just changed.
  if (picture.version == shownVersion_ && !look_.settling() && !changedLook) return;
  shownVersion_ = picture.version;
  look_.show(picture, static_cast<std::int64_t>(jsNowMs() * kNanosPerMs), kRgba, next_);
  // The canvas is sent only the rectangle around the pixels that differ
  // from what it shows: a blinking cursor or a spreading fill is a few rows,
  // not the whole screen.
  const ChangedArea area = changedArea(pixels_, next_);
  if (area.empty()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    const auto row = static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    std::copy(next_.begin() + row, next_.begin() + row + kScreenWidth, pixels_.begin() + row);
  }
  jsShowRect(pixels_.data(), area.left, area.top, area.right - area.left, area.bottom - area.top);
}

bool WebHost::hasColourScreen() { return true; }
void WebHost::enterGraphics() {}
void WebHost::leaveGraphics() {
  jsLeaveGraphics();
  // The page has cleared the canvas: a picture shown after this goes whole.
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shownVersion_ = ~std::uint64_t{0};
}

void WebHost::writeTerminal(std::string_view text) {
  jsWriteTerminal(text.data(), static_cast<int>(text.size()));
}

void WebHost::takeKeys(KeyQueue& keys, bool waiting) {
  std::array<char, kKeyBuffer> buffer{};
  // Only a first look that finds nothing means the program waits for the
  // user; after a key has come, it has that key to deal with first.  A key
  // that finds the type-ahead queue full is lost, as on the PC.
  for (int n; (n = jsNextKey(buffer.data(), static_cast<int>(buffer.size()), waiting ? 1 : 0)) >= 0;
       waiting = false) {
    std::string key = pcKeyFor(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    if (!key.empty()) keys.push(std::move(key));
  }
}

void WebHost::waitWhilePaused() {
  if (!jsPaused()) return;
  const double start = jsNowMs();
  while (jsPaused()) emscripten_sleep(kPausePollMs);
  // The pace goes on from where it stood: the time paused is taken out of
  // the wall clock the pacer sees, so nothing races to make it up.
  pausedMs_ += jsNowMs() - start;
}

void WebHost::waitForWallClock(std::int64_t virtualNanos) {
  const double now = jsNowMs() - pausedMs_;
  const double virtualMs = static_cast<double>(virtualNanos) / kNanosPerMs;
  const auto nowNanos = static_cast<std::int64_t>(now * kNanosPerMs);
  const double wait =
      static_cast<double>(pacer_.deadline(virtualNanos, nowNanos) - nowNanos) / kNanosPerMs;
  jsFrameTime(virtualMs);
  // Sleeping also yields to the browser, which is what keeps the page alive:
  // even a frame that is late sleeps for no time rather than not at all.
  emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait) : 0);
}

std::optional<EndReason> WebHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  show(picture);
  waitWhilePaused();
  waitForWallClock(virtualNanos);
  takeKeys(keys, false);
  tellWatches(picture, virtualNanos);
  return std::nullopt;
}

std::optional<EndReason> WebHost::idlePoll(std::int64_t, KeyQueue& keys) {
  takeKeys(keys, true);
  return std::nullopt;
}

void WebHost::startTone(double hz, double seconds, std::int64_t) { jsStartTone(hz, seconds); }
void WebHost::stopTone(std::int64_t) { jsStopTone(); }
int WebHost::clockSeconds() {
  if (!second_) {
    second_ = settings_.second ? *settings_.second
                               : nearestSecondOfMinute(static_cast<std::int64_t>(jsWallMillis()));
    // The page puts the second into the link that shares a maze.
    jsClockRead(*second_);
  }
  return *second_;
}

}  // namespace orbiline

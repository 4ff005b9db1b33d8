#include "hosts/web_host.h"

#include <emscripten.h>

#include <array>
#include <string>

namespace orbiline {

namespace {

// The page side of the seam: small functions of our own, no emscripten ports.
// The page (web/index.html) defines window.orbiline with the canvas, the key
// queue and the audio context.

// clang-format off
EM_JS(void, jsShowFrame, (const std::uint8_t* indices, const std::uint8_t* rgb), {
  window.orbiline.showFrame(HEAPU8.subarray(indices, indices + 64000), HEAPU8.subarray(rgb, rgb + 12));
});
EM_JS(int, jsNextKey, (char* out), {
  const key = window.orbiline.nextKey();
  if (key === null) return -1;
  for (let i = 0; i < key.length; i++) HEAPU8[out + i] = key[i];
  return key.length;
});
EM_JS(void, jsStartTone, (double hz, double seconds), { window.orbiline.startTone(hz, seconds); });
EM_JS(void, jsStopTone, (), { window.orbiline.stopTone(); });
EM_JS(void, jsWriteTerminal, (const char* text, int length), {
  window.orbiline.writeTerminal(UTF8ToString(text, length));
});
EM_JS(double, jsNowMs, (), { return performance.now(); });
EM_JS(int, jsSeconds, (), { return new Date().getSeconds(); });
// clang-format on

constexpr double kNanosPerMs = 1e6;
// Further behind the wall clock than this (a background tab, a stalled
// machine) and the pace resyncs instead of racing to catch up.
constexpr double kMaxLagMs = 250;

}  // namespace

WebHost::WebHost() = default;

bool WebHost::hasColourScreen() { return true; }
void WebHost::enterGraphics() {}
void WebHost::leaveGraphics() {}

void WebHost::writeTerminal(std::string_view text) {
  jsWriteTerminal(text.data(), static_cast<int>(text.size()));
}

void WebHost::takeKeys(KeyQueue& keys) {
  std::array<char, 8> buffer{};
  for (int n; (n = jsNextKey(buffer.data())) >= 0;) keys.push(std::string(buffer.data(), n));
}

void WebHost::waitForWallClock(std::int64_t virtualNanos) {
  const double now = jsNowMs();
  const double virtualMs = static_cast<double>(virtualNanos) / kNanosPerMs;
  if (!originMs_ || now - (*originMs_ + virtualMs) > kMaxLagMs) originMs_ = now - virtualMs;
  const double wait = *originMs_ + virtualMs - now;
  // Sleeping also yields to the browser, which is what keeps the page alive.
  emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait) : 0);
}

std::optional<EndReason> WebHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  if (picture.version != shownVersion_ || picture.palette != shownPalette_) {
    const auto colours = paletteColours(picture.background, picture.palette);
    std::array<std::uint8_t, 12> rgb{};
    for (int i = 0; i < 4; ++i) {
      rgb[3 * i] = colours[i].r;
      rgb[3 * i + 1] = colours[i].g;
      rgb[3 * i + 2] = colours[i].b;
    }
    jsShowFrame(picture.pixels.data(), rgb.data());
    shownVersion_ = picture.version;
    shownPalette_ = picture.palette;
  }
  waitForWallClock(virtualNanos);
  takeKeys(keys);
  return std::nullopt;
}

std::optional<EndReason> WebHost::idlePoll(std::int64_t, KeyQueue& keys) {
  takeKeys(keys);
  return std::nullopt;
}

void WebHost::startTone(double hz, double seconds, std::int64_t) { jsStartTone(hz, seconds); }
void WebHost::stopTone(std::int64_t) { jsStopTone(); }
int WebHost::clockSeconds() { return jsSeconds(); }

}  // namespace orbiline

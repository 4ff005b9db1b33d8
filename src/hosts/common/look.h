#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/picture.h"

// How the program's picture looks to the person in front of it: the one
// stage from colour indices and palette to the colours shown, shared by the
// desktop and the web page.  It changes only what is shown, never the
// program's picture, state or time.
namespace orbiline {

// How the picture is coloured: as on a colour monitor, or as a monochrome
// monitor of the time showed the four colours, as four brightness levels.
enum class Monitor { Colour, Green, Amber, Grey };

// The names a user may give a monitor, on the command line and the page.
struct MonitorName {
  std::string_view name;
  Monitor monitor;
};
inline constexpr MonitorName kMonitorNames[] = {
    {"colour", Monitor::Colour}, {"color", Monitor::Colour}, {"green", Monitor::Green},
    {"amber", Monitor::Amber},   {"grey", Monitor::Grey},    {"gray", Monitor::Grey},
};
inline constexpr std::string_view kMonitorChoices = "colour, green, amber or grey";

// The settings of the look.
struct LookSettings {
  Monitor monitor = Monitor::Colour;
  // Whole-screen changes and flashes eased over a few frames, for people
  // whom flashing troubles.
  bool calm = false;
  friend bool operator==(const LookSettings&, const LookSettings&) = default;
};

// The four colours a picture is shown in.  A monochrome monitor shows them
// as four brightness levels of its phosphor, in the order of their
// brightness on a colour monitor, evenly spaced so that no two colours look
// alike; colours that are equal stay equal.
std::array<Rgb, 4> monitorColours(int background, int palette, Monitor monitor);

// A colour as a 32-bit pixel with its channels at the given bit positions
// and every other bit set (the alpha of formats that have one).  The web
// page's RGBA bytes are red 0, green 8, blue 16.
struct PixelLayout {
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  std::uint32_t pixel(Rgb colour) const;
  Rgb colour(std::uint32_t pixel) const;
};

// The stage itself.  Without calm, each pixel is its index's colour on the
// monitor.  With calm, each pixel eases toward that colour from what it
// showed before, with a time constant of kCalmNanos of wall time, so a fill
// that floods the screen or a palette that changes at once arrives over a
// few frames, and a flash held for one frame shows only part of its
// strength.  The state it keeps is what each pixel shows now.
class Look {
 public:
  static constexpr std::int64_t kCalmNanos = 60'000'000;

  explicit Look(LookSettings settings = {}) : settings_(settings) {}

  const LookSettings& settings() const { return settings_; }
  // New settings take effect at the next show; calm turned on eases from
  // what is shown then.
  void change(LookSettings settings);

  // The picture as it is to be seen at wall time `nowNanos`, into `out`:
  // one pixel in `layout` for each of the picture's, row by row.
  void show(const Picture& picture, std::int64_t nowNanos, const PixelLayout& layout,
            std::span<std::uint32_t> out);

  // Pixels are still easing toward the picture: it must be shown again at
  // the next refresh, though the picture has not changed.
  bool settling() const { return settling_; }

 private:
  void ease(const Picture& picture, std::int64_t nowNanos);

  LookSettings settings_;
  bool settling_ = false;
  // With calm: each pixel's red, green and blue as shown, 8.8 fixed point,
  // and when it was last moved.  Empty until calm first shows.
  std::vector<std::uint16_t> shown_;
  std::int64_t lastNanos_ = 0;
};

}  // namespace orbiline

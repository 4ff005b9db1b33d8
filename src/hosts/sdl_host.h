#pragma once

#include <SDL_audio.h>
#include <SDL_keycode.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace orbiline {

// The pieces of the desktop host that need no window, kept apart so they can
// be tested on their own.
namespace desktop {

// Keys the host keeps for itself; the program never sees them.
enum class HostKey { None, ToggleFullscreen, Faster, Slower };

// Alt+Enter and F11 toggle fullscreen; Ctrl+F12 doubles the pace, Ctrl+F11
// halves it back.
HostKey hostKeyFor(SDL_Keycode key, std::uint16_t mod);

// The PC key string for a pressed key that brings no text of its own: Enter,
// Backspace, Tab, Esc, the cursor block, F1-F10, Ctrl+letter, Ctrl+Pause.
// "" for every other key (printable keys arrive as text).
std::string keyStringFor(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod);

// Typed text as key strings: one for each printable ASCII character, nothing
// for the rest (the PC's keyboard has no code for them).
std::vector<std::string> keyStringsForText(std::string_view utf8);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The window starts as the largest multiple of 320x240 that fits in 85% of
// the usable desktop, and never smaller than 320x240.
Size initialWindowSize(int usableWidth, int usableHeight);

// Where the picture goes in an output of the given size: the largest 4:3
// rectangle, centred, the rest left black.
Rect pictureArea(int outputWidth, int outputHeight);

// The intermediate picture for sharp scaling: the smallest whole multiple of
// 320x200 in each direction that covers the picture area, within the
// renderer's largest texture (0: no limit).  Nearest-neighbour up to it keeps
// every pixel the same size; only the last, small step down to the area is
// filtered, which blurs each pixel edge over at most one row or column.
Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight);

// Sharp scaling done by hand, for renderers with no graphics card behind
// them, where SDL's own filtered stretch costs more than all the rest of a
// frame.  The result is that of nearest-neighbour up to the intermediate size
// (sharpScaleSize) followed by a linear stretch to the area: each output
// pixel mixes at most two neighbouring source pixels in each direction, and
// only where the intermediate's pixel boundaries fall inside it.
class SharpScaler {
 public:
  // Prepares the taps for an intermediate size and an output size.
  void resize(Size intermediate, Size output);
  Size output() const { return output_; }
  // Scales the 320x200 picture (row by row) into pixels(); returns the band
  // of output rows that changed, [first, end), empty when nothing did.
  // Only source rows that differ from the last call are worked on.
  std::pair<int, int> scale(const std::uint32_t* source);
  // output().h rows of output().w pixels.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  struct Tap {
    int first = 0;             // source pixel
    int second = 0;            // its neighbour, or the same pixel
    std::uint32_t weight = 0;  // of `second`, 0 to 256
  };
  static std::vector<Tap> taps(int intermediate, int output, int sourceSize);

  Size output_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  bool fresh_ = true;  // nothing scaled since the last resize
  std::vector<std::uint32_t> lastSource_;
  std::vector<std::uint32_t> stretchedRows_;  // each source row at output width
  std::vector<std::uint32_t> pixels_;
};

// Keeps virtual time in step with the wall clock: the frame at a virtual time
// is due at the origin plus that time (divided by the pace).  The first frame
// sets the origin; when the wall clock has run more than kMaxLag ahead (a
// stalled machine, a stopped process) the origin moves up instead of letting
// the program race to catch up.
class FramePacer {
 public:
  static constexpr std::int64_t kMaxLag = 250'000'000;  // nanoseconds
  static constexpr int kMaxSpeed = 64;

  // The wall time at which the frame at `virtualNanos` is due; times in
  // nanoseconds.
  std::int64_t deadline(std::int64_t virtualNanos, std::int64_t wallNanos);
  // Doubles the pace (up to kMaxSpeed), or halves it back down to 1x.  The
  // next frame becomes the new origin, so the picture neither jumps nor
  // stalls.
  void faster();
  void slower();
  int speed() const { return speed_; }

 private:
  bool started_ = false;
  std::int64_t originWall_ = 0;
  std::int64_t originVirtual_ = 0;
  int speed_ = 1;
};

// The speaker as a square wave.  Starting and stopping ramp the level over
// a couple of milliseconds, and a new tone continues the phase of the one
// before, so nothing clicks.
class ToneGenerator {
 public:
  static constexpr std::int16_t kAmplitude = 6000;
  static constexpr double kRampSeconds = 0.002;

  explicit ToneGenerator(int sampleRate);

  void start(double hz, double seconds);
  void stop();
  void render(std::int16_t* out, int count);
  // No tone asked for and the level has ramped down to nothing.
  bool silent() const { return remaining_ == 0 && gain_ == 0; }

 private:
  int sampleRate_;
  double step_ = 0;             // phase advance per sample, in periods
  double phase_ = 0;            // 0 to 1 within the period
  double gain_ = 0;             // 0 to 1
  double gainStep_;             // per sample while ramping
  std::int64_t remaining_ = 0;  // samples still to sound
};

}  // namespace desktop

// The desktop: a window with the 320x200 picture at the 4:3 shape of the
// original monitor, the keyboard as PC key codes, the speaker on the audio
// device, and virtual time paced to the wall clock.
class SdlHost final : public Host {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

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
  bool openVideo();
  void openAudio();
  void closeVideo();
  void pumpInput(KeyQueue& keys);
  // Returns whether the event put a key in the queue.
  bool handleEvent(const SDL_Event& event, KeyQueue& keys);
  void takeSignals();
  void toggleFullscreen();
  void present(const Picture& picture);
  bool fitTextures(desktop::Rect area);

  sigset_t endSignals_;
  sigset_t savedSignalMask_;

  std::optional<bool> colourScreen_;
  bool closed_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;        // 320x200, as the adapter holds it
  SDL_Texture* intermediate_ = nullptr;  // integer multiple of the source
  desktop::Size intermediateSize_;
  // With the software renderer the host scales by hand into `scaled_`.
  bool softwareRenderer_ = false;
  SDL_Texture* scaled_ = nullptr;
  desktop::SharpScaler scaler_;
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
  bool fullscreen_ = false;

  // Presenting: what is on screen now.
  bool dirty_ = true;
  std::uint64_t shownVersion_ = 0;
  int shownBackground_ = -1;
  int shownPalette_ = -1;

  desktop::FramePacer pacer_;
  std::int64_t lastPumpWall_ = 0;

  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::optional<desktop::ToneGenerator> tone_;
};

}  // namespace orbiline

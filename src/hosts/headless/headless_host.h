#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/run_watch.h"
#include "io/key_script.h"
#include "platform/host.h"
#include "platform/picture.h"

namespace orbiline {

// A host with no window, no sound and no waiting: virtual time runs as fast as
// the CPU.  Keys come from a script, each handed over when the program polls
// an empty queue (after the script's pause, if any).  It records tones and
// frames for tests and for orbiline-replay.
class HeadlessHost final : public WatchedHost {
 public:
  struct Options {
    int second = 0;            // what clockSeconds returns
    bool colourScreen = true;  // false: hasColourScreen says no, so start-up ends the run
    // End at the first empty poll this long after the last key of the script
    // (or the end of a pause that closes it), once the script is used up.
    double idleSeconds = 1.0;
    double limitSeconds = 900;  // end the run at this virtual time
    // Keep a copy of the picture at every frame for lastFrame().  Off by
    // default: the copy would cost more than all the drawing of a frame.
    bool keepLastFrame = false;
  };

  struct Tone {
    double start = 0;  // virtual seconds
    double hz = 0;
    double seconds = 0;  // as asked for; cut short by stopTone
    friend bool operator==(const Tone&, const Tone&) = default;
  };

  explicit HeadlessHost(Options options, std::vector<ScriptStep> script = {});
  HeadlessHost() : HeadlessHost(Options{}) {}

  // Appends keys to the script (parsed like a key script).
  void type(std::string_view script);
  // Ends the run at the next frame or look at the keyboard, as a closed
  // window would: for a tool told to stop from outside.
  void endRun() { closed_ = true; }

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

  const std::vector<Tone>& tones() const { return tones_; }
  std::uint64_t framesShown() const { return frames_; }
  // The picture of the last frame shown, with keepLastFrame (all zeros before
  // the first, and always without it).
  const Picture& lastFrame() const;
  const std::string& terminal() const { return terminal_; }
  bool inGraphics() const { return graphics_; }
  // Script steps not yet used.
  std::size_t pendingSteps() const { return script_.size() - next_; }
  // Virtual time at which the last script key was handed over.
  std::int64_t lastKeyTime() const { return lastKeyTime_; }

 private:
  Options options_;
  // The limit and the idle time in virtual nanoseconds, converted once: every
  // frame and every look at an empty keyboard compares with them.
  std::int64_t limitNanos_;
  std::int64_t idleNanos_;
  std::vector<ScriptStep> script_;
  std::size_t next_ = 0;
  std::int64_t keyDueAt_ = 0;
  std::int64_t lastKeyTime_ = 0;
  bool closed_ = false;
  bool graphics_ = false;
  std::vector<Tone> tones_;
  std::uint64_t frames_ = 0;
  // Only with keepLastFrame: otherwise its 64 KB are never even touched.
  std::unique_ptr<Picture> lastFrame_;
  std::string terminal_;
};

}  // namespace orbiline

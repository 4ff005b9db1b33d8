#pragma once

#include <cstdint>

namespace orbiline {

// Keeps virtual time in step with the wall clock, for every host that shows
// the program to a person: the frame at a virtual time is due at the origin
// plus that time (divided by the pace).  The first frame sets the origin;
// when the wall clock has run more than kMaxLag ahead (a stalled machine, a
// stopped process, a background tab) the origin moves up instead of letting
// the program race to catch up.  Times are nanoseconds; the pacer reads no
// clock of its own, so it can be driven by any.
class FramePacer {
 public:
  static constexpr std::int64_t kMaxLag = 250'000'000;
  static constexpr int kMaxSpeed = 64;
  // Waits shorter than this are not worth a sleep.
  static constexpr std::int64_t kMinSleep = 1'000'000;

  // One wait for a frame's deadline.  A key typed during the wait may cut it
  // short, so the key's echo is drawn and shown at once rather than a frame
  // later; but never so short that the program gets more than one frame
  // ahead of the wall clock.
  class Wait {
   public:
    Wait(std::int64_t due, std::int64_t frameWall) : due_(due), wakeAt_(due), frame_(frameWall) {}
    // How long to sleep from `wallNanos` on; 0 when the wait is over.
    std::int64_t sleepFrom(std::int64_t wallNanos) const {
      const std::int64_t left = wakeAt_ - wallNanos;
      return left >= kMinSleep ? left : 0;
    }
    // A key reached the program while it waited.
    void keyTyped() { wakeAt_ = due_ - frame_; }
    std::int64_t due() const { return due_; }

   private:
    std::int64_t due_;
    std::int64_t wakeAt_;
    std::int64_t frame_;
  };

  // The wall time at which the frame at `virtualNanos` is due.
  std::int64_t deadline(std::int64_t virtualNanos, std::int64_t wallNanos);
  // The wait for that frame.
  Wait waitFor(std::int64_t virtualNanos, std::int64_t wallNanos) {
    return Wait(deadline(virtualNanos, wallNanos), frameWall());
  }
  // One frame of virtual time in wall time at the current pace.
  std::int64_t frameWall() const;
  // Doubles the pace (up to kMaxSpeed), or halves it back down to 1x.  The
  // next frame becomes the new origin, so the picture neither jumps nor
  // stalls.
  void faster();
  void slower();
  int speed() const { return speed_; }
  // The wall clock ran on while virtual time stood still (a pause): the next
  // frame becomes the new origin.
  void resync() { started_ = false; }

 private:
  bool started_ = false;
  std::int64_t originWall_ = 0;
  std::int64_t originVirtual_ = 0;
  int speed_ = 1;
};

}  // namespace orbiline

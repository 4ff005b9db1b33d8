#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/picture.h"

namespace orbiline {

// Why a run ended.  Every end of a run travels to the entry point as a
// RunEnded, so the host can put back what it changed.
enum class EndReason { Quit, Break, Closed, Idle, Limit, NoScreen };

const char* endReasonName(EndReason reason);

class RunEnded : public std::exception {
 public:
  explicit RunEnded(EndReason reason) : reason_(reason) {}
  EndReason reason() const { return reason_; }
  // 1 when no colour graphics screen could be had, 0 for every other end.
  int exitStatus() const { return reason_ == EndReason::NoScreen ? 1 : 0; }
  const char* what() const noexcept override { return endReasonName(reason_); }

 private:
  EndReason reason_;
};

// The type-ahead buffer: key strings in the order typed, at most 15 like the
// PC's, so a held key cannot queue up a minute of moves.  A key typed into a
// full queue is dropped.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool push(std::string key);  // false when the queue was full and the key dropped
  std::optional<std::string> pop();
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
};

// The seam between the virtual PC and the outside world (a window, a
// terminal, a test script).  Everything above the platform sees only pixels,
// text cells, colours, key strings, numbers and tones; a host turns those into
// real ones.  Times are virtual nanoseconds since the start of the run.
class Host {
 public:
  virtual ~Host() = default;

  // Whether the 320x200 four-colour screen can be had at all.
  virtual bool hasColourScreen() = 0;
  // The program switches to the graphics screen, or back to the text screen
  // it was started from.
  virtual void enterGraphics() = 0;
  virtual void leaveGraphics() = 0;
  // Text written on the text screen (before the graphics start, after the end).
  virtual void writeTerminal(std::string_view text) = 0;

  // Called at every 1/60 s boundary of virtual time with the picture as it
  // stands.  The host shows it, moves pending input into `keys`, and a paced
  // host waits until the wall clock has caught up with `virtualNanos`.
  // Returns a reason when the run must end now (window closed, time limit).
  virtual std::optional<EndReason> frame(const Picture& picture, std::int64_t virtualNanos,
                                         KeyQueue& keys) = 0;
  // Called when the program polls an empty key queue: a scripted host types
  // its next key here.  Returns a reason when the run must end now.
  virtual std::optional<EndReason> idlePoll(std::int64_t virtualNanos, KeyQueue& keys) = 0;

  // A square-wave tone that sounds for `seconds` by itself; stopTone cuts the
  // sounding tone short.
  virtual void startTone(double hz, double seconds, std::int64_t virtualNanos) = 0;
  virtual void stopTone(std::int64_t virtualNanos) = 0;

  // Seconds of the time of day, 0-59.
  virtual int clockSeconds() = 0;
};

}  // namespace orbiline

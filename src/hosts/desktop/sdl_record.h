#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbiline::desktop {

// A run written down as a key script that orbiline-replay plays back the
// same: the clock second in a first comment line, then each key with the
// virtual time since the key before it as a pause.  Keys must be recorded as
// the replay hands them over, one to each look at an empty keyboard, and
// at the virtual time of that look.
class KeyRecording {
 public:
  explicit KeyRecording(int second);

  void key(std::int64_t virtualNanos, std::string_view key);
  // The window closed (or the run was ended from outside) at that time.
  void close(std::int64_t virtualNanos);
  const std::string& text() const { return text_; }

 private:
  void pauseUntil(std::int64_t virtualNanos);

  std::string text_;
  std::int64_t last_ = 0;  // virtual time of the last key
};

}  // namespace orbiline::desktop

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// A recording kept in its file as the run goes, so a run that does not end
// normally (the terminal closed, the X server gone, a crash) still leaves a
// key script that replays up to the last key or so: the file is written
// whole again at most once a second while keys come, and once more at the
// end.  Each write replaces the file whole (OutputFile), so the file is
// always a complete script.  Times are wall nanoseconds.
class RecordingFile {
 public:
  static constexpr std::int64_t kSaveEvery = 1'000'000'000;

  RecordingFile(std::string path, int second) : path_(std::move(path)), keys_(second) {}

  KeyRecording& keys() { return keys_; }
  // Writes what was recorded since the last write, if a second has passed.
  void keep(std::int64_t now);
  // The last write, at the end of the run; false, with the reason in
  // problem(), when the file cannot be written.
  bool finish();
  const std::string& problem() const { return problem_; }

 private:
  bool save();

  std::string path_;
  KeyRecording keys_;
  std::size_t saved_ = 0;  // bytes of text in the file
  std::int64_t savedAt_ = 0;
  std::string problem_;
};

}  // namespace orbiline::desktop

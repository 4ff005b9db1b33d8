/*
 * Builds the key script in memory, each key or close preceded by a pause measured from the event
 * before it, and saves it by writing out the whole text. During a run keep() limits how often that
 * happens; finish() writes regardless.
 */
#include "hosts/desktop/sdl_record.h"

#include <cinttypes>
#include <cstdio>

#include "io/key_script.h"
#include "io/output_file.h"

namespace orbiline::desktop {

KeyRecording::KeyRecording(int second)
    : text_(
          std::string("{# second ")
              .append(std::to_string(second))
              .append(": recorded by orbiline; play it back with orbiline-replay --keys-file}\n")) {
}

// An event 1.5 s after the last one gives {pause:1.500000000}; one with an earlier time gives a
// zero pause.
void KeyRecording::pauseUntil(std::int64_t virtualNanos) {
  // Nine decimals: the replay reads back the very nanosecond.
  const std::int64_t nanos = virtualNanos > last_ ? virtualNanos - last_ : 0;
  char pause[48];
  std::snprintf(pause, sizeof pause, "{pause:%" PRId64 ".%09" PRId64 "}", nanos / 1'000'000'000,
                nanos % 1'000'000'000);
  text_ += pause;
  last_ = virtualNanos;
}

void KeyRecording::key(std::int64_t virtualNanos, std::string_view key) {
  const std::string text = keyScriptText(key);
  // Leaving before pauseUntil() keeps last_ unchanged, so the next key's pause covers this time
  // too.
  if (text.empty()) return;  // no key of the PC's gives it
  pauseUntil(virtualNanos);
  text_ += text;
  text_ += '\n';
}

void KeyRecording::close(std::int64_t virtualNanos) {
  pauseUntil(virtualNanos);
  text_ += "{close}\n";
}

void RecordingFile::keep(std::int64_t now) {
  if (keys_.text().size() == saved_ || now - savedAt_ < kSaveEvery) return;
  // Set before the write, so a failing file is also tried only once per kSaveEvery.
  savedAt_ = now;
  save();
}

bool RecordingFile::finish() { return save(); }

bool RecordingFile::save() {
  try {
    writeWholeFile(path_, keys_.text());
    saved_ = keys_.text().size();
    problem_.clear();
    return true;
  } catch (const OutputFileError& e) {
    problem_ = e.what();
    return false;
  }
}

}  // namespace orbiline::desktop

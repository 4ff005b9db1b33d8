/*
 * Plays a key script against a virtual clock that the caller passes in, never sleeping. At each
 * frame the picture is counted, copied and handed to onFrame before the end checks, so the frame
 * that ends the run is recorded too. Each idle poll moves next_ through the script and hands over
 * at most one key. A Close step sets closed_, which later frames also report.
 */
#include "hosts/headless_host.h"

#include <algorithm>
#include <utility>

#include "platform/costs.h"

namespace orbiline {

namespace {

std::int64_t toNanos(double seconds) {
  // The added half makes the cast, which drops the fraction, round a non-negative length to the
  // nearest nanosecond.
  return static_cast<std::int64_t>(seconds * static_cast<double>(costs::kNanosPerSecond) + 0.5);
}

double toSeconds(std::int64_t nanos) {
  return static_cast<double>(nanos) / static_cast<double>(costs::kNanosPerSecond);
}

}  // namespace

HeadlessHost::HeadlessHost(Options options, std::vector<ScriptStep> script)
    : options_(options), script_(std::move(script)) {}

void HeadlessHost::type(std::string_view script) {
  for (auto& step : parseKeyScript(script)) script_.push_back(std::move(step));
}

bool HeadlessHost::hasColourScreen() { return options_.colourScreen; }
void HeadlessHost::enterGraphics() { graphics_ = true; }
void HeadlessHost::leaveGraphics() { graphics_ = false; }
void HeadlessHost::writeTerminal(std::string_view text) { terminal_.append(text); }

std::optional<EndReason> HeadlessHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                             KeyQueue&) {
  ++frames_;
  lastFrame_ = picture;
  if (onFrame) onFrame(picture, virtualNanos);
  if (closed_) return EndReason::Closed;
  if (virtualNanos >= toNanos(options_.limitSeconds)) return EndReason::Limit;
  return std::nullopt;
}

std::optional<EndReason> HeadlessHost::idlePoll(std::int64_t virtualNanos, KeyQueue& keys) {
  if (virtualNanos >= toNanos(options_.limitSeconds)) return EndReason::Limit;
  // Steps take effect in script order; a pause delays the next key from the
  // moment the previous one was taken.
  while (next_ < script_.size()) {
    ScriptStep& step = script_[next_];
    if (step.kind == ScriptStep::Kind::Pause) {
      // After a key taken at 2 s, a pause of 0.5 s makes the next one due at 2.5 s; a second such
      // pause builds on that and gives 3 s.
      keyDueAt_ = std::max(keyDueAt_, lastKeyTime_) + toNanos(step.seconds);
      ++next_;
      continue;
    }
    // The step stays at next_ for a later poll, while the pauses before it are already used up and
    // not added again.
    if (virtualNanos < keyDueAt_) return std::nullopt;
    ++next_;
    if (step.kind == ScriptStep::Kind::Close) {
      closed_ = true;
      return EndReason::Closed;
    }
    keys.push(step.key);
    lastKeyTime_ = virtualNanos;
    return std::nullopt;
  }
  const std::int64_t idleFrom = lastKeyTime_;
  if (virtualNanos - idleFrom >= toNanos(options_.idleSeconds)) return EndReason::Idle;
  return std::nullopt;
}

void HeadlessHost::startTone(double hz, double seconds, std::int64_t virtualNanos) {
  tones_.push_back(Tone{toSeconds(virtualNanos), hz, seconds});
}

void HeadlessHost::stopTone(std::int64_t virtualNanos) {
  if (tones_.empty()) return;
  Tone& last = tones_.back();
  const double now = toSeconds(virtualNanos);
  // A tone that has run its length keeps it; one of 1 s started at 3 s and stopped at 3.25 s
  // becomes 0.25 s.
  if (now < last.start + last.seconds) last.seconds = now - last.start;
}

int HeadlessHost::clockSeconds() { return options_.second; }

}  // namespace orbiline

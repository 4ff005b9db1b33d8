#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/costs.h"

namespace orbiline {

namespace {

// Scripts and options may ask for absurd lengths ({pause:1e300}); those
// saturate rather than overflow, and mean "never" for all practical runs.
constexpr std::int64_t kNeverNanos = std::numeric_limits<std::int64_t>::max() / 2;

std::int64_t toNanos(double seconds) {
  const double nanos = seconds * static_cast<double>(costs::kNanosPerSecond) + 0.5;
  if (!(nanos < static_cast<double>(kNeverNanos))) return kNeverNanos;
  return nanos < 0 ? 0 : static_cast<std::int64_t>(nanos);
}

std::int64_t addSaturating(std::int64_t a, std::int64_t b) { return std::min(a + b, kNeverNanos); }

double toSeconds(std::int64_t nanos) {
  return static_cast<double>(nanos) / static_cast<double>(costs::kNanosPerSecond);
}

}  // namespace

HeadlessHost::HeadlessHost(Options options, std::vector<ScriptStep> script)
    : options_(options),
      limitNanos_(toNanos(options.limitSeconds)),
      idleNanos_(toNanos(options.idleSeconds)),
      script_(std::move(script)),
      lastFrame_(options.keepLastFrame ? std::make_unique<Picture>() : nullptr) {}

void HeadlessHost::type(std::string_view script) {
  for (const ScriptStep& step : parseKeyScript(script)) script_.push_back(step);
}

bool HeadlessHost::hasColourScreen() { return options_.colourScreen; }
void HeadlessHost::enterGraphics() { graphics_ = true; }
void HeadlessHost::leaveGraphics() { graphics_ = false; }
void HeadlessHost::writeTerminal(std::string_view text) { terminal_.append(text); }

std::optional<EndReason> HeadlessHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                             KeyQueue&) {
  ++frames_;
  if (lastFrame_) *lastFrame_ = picture;
  tellWatches(picture, virtualNanos);
  if (closed_) return EndReason::Closed;
  if (virtualNanos >= limitNanos_) return EndReason::Limit;
  return std::nullopt;
}

std::optional<EndReason> HeadlessHost::idlePoll(std::int64_t virtualNanos, KeyQueue& keys) {
  if (closed_) return EndReason::Closed;
  if (virtualNanos >= limitNanos_) return EndReason::Limit;
  // Keys are typed only into an empty queue, one per poll.
  if (!keys.empty()) return std::nullopt;
  // Steps take effect in script order; a pause delays the next key from the
  // moment the previous one was taken.
  while (next_ < script_.size()) {
    ScriptStep& step = script_[next_];
    if (step.kind == ScriptStep::Kind::Pause) {
      keyDueAt_ = addSaturating(std::max(keyDueAt_, lastKeyTime_), toNanos(step.seconds));
      ++next_;
      continue;
    }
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
  // A pause at the end of the script holds the run open like one before a
  // key: the idle time counts from when it has passed.
  const std::int64_t idleFrom = std::max(lastKeyTime_, keyDueAt_);
  if (virtualNanos - idleFrom >= idleNanos_) return EndReason::Idle;
  return std::nullopt;
}

void HeadlessHost::startTone(double hz, double seconds, std::int64_t virtualNanos) {
  tones_.push_back(Tone{toSeconds(virtualNanos), hz, seconds});
}

void HeadlessHost::stopTone(std::int64_t virtualNanos) {
  if (tones_.empty()) return;
  Tone& last = tones_.back();
  const double now = toSeconds(virtualNanos);
  if (now < last.start + last.seconds) last.seconds = std::max(0.0, now - last.start);
}

int HeadlessHost::clockSeconds() { return options_.second; }

const Picture& HeadlessHost::lastFrame() const {
  static const Picture kBlank;
  return lastFrame_ ? *lastFrame_ : kBlank;
}

}  // namespace orbiline

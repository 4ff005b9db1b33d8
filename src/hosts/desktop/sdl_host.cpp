#include "hosts/desktop/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "hosts/common/maze_share.h"
#include "hosts/common/wall_clock.h"
#include "hosts/desktop/sdl_screenshot.h"
#include "io/output_file.h"
#include "platform/pc_keys.h"

namespace orbiline {

namespace {

std::int64_t wallNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// How long a notice stays in the title.
constexpr std::int64_t kNoticeNanos = 4'000'000'000;
// The program polls many times within one frame, most of them within
// microseconds of the frame's own look at the input: a poll looks again only
// this long after the last look.
constexpr std::int64_t kPollGap = 2'000'000;
// How often a machine at rest (paused, or waiting for a key with nothing to
// show) looks for a signal, a notice to take from the title and a sound
// device to close.
constexpr int kRestingLookMillis = 1000;
// With nothing new to show while the program waits for a key, it may run
// this far ahead of the wall clock to find the next picture that changes,
// and sleep once until that picture is due rather than at every frame.  A
// wait that finds no change in this time is a wait for the user.
constexpr std::int64_t kRunAhead = 250'000'000;

// The menu is gone: text rows 3 to 24, where the menu's choices stand, are
// clear, as they are once the show has cleared the screen and generates its
// first maze, its notes in the top two rows and its count in the bottom one.
bool menuCleared(const Picture& picture) {
  constexpr int kTextRow = 8;
  const auto first = picture.pixels.begin() + 2 * kTextRow * kScreenWidth;
  const auto end = picture.pixels.begin() + (kScreenHeight - kTextRow) * kScreenWidth;
  return std::all_of(first, end, [](std::uint8_t p) { return (p & 3) == 0; });
}

}  // namespace

SdlHost::SdlSession::~SdlSession() { SDL_Quit(); }

SdlHost::SdlHost(desktop::DesktopOptions options) : options_(std::move(options)) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Orbiline");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A screen saver is not a game that holds the desktop's saver off.
  if (options_.show) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  for (int s = 1; s < options_.speed; s *= 2) pacer_.faster();
}

SdlHost::~SdlHost() = default;

bool SdlHost::hasColourScreen() {
  if (!colourScreen_) colourScreen_ = openScreen();
  return *colourScreen_;
}

bool SdlHost::openScreen() {
  if (!window_.open()) return false;
  frames_.start();
  input_.open();
  if (options_.record) recording_.emplace(*options_.record, clockSeconds());
  updateTitle();
  return true;
}

void SdlHost::enterGraphics() {
  if (!hasColourScreen()) return;
  window_.show();
  frames_.lost();
}

void SdlHost::leaveGraphics() { window_.hide(); }

void SdlHost::writeTerminal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Frames

std::optional<EndReason> SdlHost::frame(const Picture& picture, std::int64_t virtualNanos,
                                        KeyQueue& keys) {
  picture_ = &picture;
  const bool polled = polledSinceFrame_;
  polledSinceFrame_ = false;
  const std::int64_t now = wallNanos();
  bool shows = true;
  if (window_.isOpen() && !closed_) {
    // The screen saver shows black until the show itself has begun: the
    // menu it starts from is never seen.
    if (options_.show && !showStarted_) {
      showStarted_ = showTyped_ && !input_.holding() && menuCleared(picture);
    }
    shows = frames_.offer(picture, options_.show && !showStarted_, now);
    closed_ = closed_ || frames_.windowGone();
  }
  sound_.rest(now);
  if (recording_) recording_->keep(now);
  // The program looks at an empty keyboard and nothing it does shows: run
  // on to the next frame that shows something, or, if none comes, wait for
  // the user.  Frames that show nothing new need no sleep, so the program
  // wakes the machine only when there is something to see.
  const bool resting = !shows && polled && keys.empty() && !input_.holding() &&
                       !sound_.sounding(now) && window_.isOpen() && !window_.foreign();
  if (resting && pacer_.deadline(virtualNanos, now) - now < kRunAhead) {
    tellWatches(picture, virtualNanos);
    return std::nullopt;
  }
  if (resting) {
    waitForInput(keys);
  } else {
    waitForDeadline(virtualNanos, keys);
  }
  pumpInput(keys);
  holdWhilePaused(keys);
  if (closed_) return endRun(virtualNanos);
  tellWatches(picture, virtualNanos);
  return std::nullopt;
}

bool SdlHost::finishRecording(std::string& problem) {
  if (!recording_ || recording_->finish()) return true;
  problem = recording_->problem();
  return false;
}

EndReason SdlHost::endRun(std::int64_t virtualNanos) {
  if (recording_ && !closeRecorded_) recording_->keys().close(virtualNanos);
  closeRecorded_ = true;
  return EndReason::Closed;
}

void SdlHost::waitForDeadline(std::int64_t virtualNanos, KeyQueue& keys) {
  // Sleep to the frame's deadline, watching the input meanwhile, and show a
  // picture that waits for the display's refresh when it comes.
  FramePacer::Wait wait = pacer_.waitFor(virtualNanos, wallNanos());
  while (!closed_) {
    std::int64_t now = wallNanos();
    if (frames_.waiting()) {
      frames_.presentDue(now);
      now = wallNanos();
    }
    std::int64_t left = wait.sleepFrom(now);
    if (left <= 0) break;
    if (frames_.waiting()) {
      left = std::min(left, std::max(frames_.nextPresentAt() - now, FramePacer::kMinSleep));
    }
    const int millis = static_cast<int>(left / kNanosPerMilli);
    SDL_Event event;
    // Someone else's window sends no input to wait for, and SDL's way of
    // waking a wait would send to that window, which may be gone.
    if (!window_.isOpen() || window_.foreign()) {
      SDL_Delay(static_cast<Uint32>(millis));
    } else if (SDL_WaitEventTimeout(&event, millis) == 1 && handleEvent(event, keys)) {
      // A key answers at once.  Run ahead to this frame, the program goes on
      // from here, the wall clock's now; else it wakes a frame early, so the
      // key's echo is shown in the next frame.
      if (wait.due() - wallNanos() > pacer_.frameWall()) {
        pacer_.resync();
        break;
      }
      wait.keyTyped();
    }
  }
}

void SdlHost::waitForInput(KeyQueue& keys) {
  // Nothing will change until the user does something: no virtual time
  // passes, and the machine sleeps until an event, looking up now and then
  // for a signal.  Events that type nothing (the window exposed, a window
  // key, the pointer moved) are dealt with and the wait goes on.
  while (!closed_ && !input_.paused()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kRestingLookMillis) == 1 && handleEvent(event, keys)) break;
    const std::int64_t now = wallNanos();
    if (endSignals_.pending().has_value()) closed_ = true;
    if (!notice_.empty() && now >= noticeUntil_) setNotice("");
    frames_.redrawIfLost(now);
    sound_.rest(now);
    if (recording_) recording_->keep(now);
  }
  // The wall clock ran on while virtual time stood still.
  pacer_.resync();
}

// ---------------------------------------------------------------------------
// Input

std::optional<EndReason> SdlHost::idlePoll(std::int64_t virtualNanos, KeyQueue& keys) {
  polledSinceFrame_ = true;
  if (wallNanos() - lastPumpWall_ >= kPollGap) pumpInput(keys);
  holdWhilePaused(keys);
  if (closed_) return endRun(virtualNanos);
  // The screen saver answers the menu as a user would, and so does a maze
  // to start on.
  if (!showTyped_ && (options_.show || options_.choice)) {
    if (options_.show) input_.typeForTheUser({"3", std::string(keys::kEnter)});
    if (options_.choice) {
      input_.typeForTheUser(answerKeys({*options_.choice, *options_.vertices, *options_.levels}));
    }
    showTyped_ = true;
  }
  input_.handOver(virtualNanos, keys, recording_ ? &recording_->keys() : nullptr);
  return std::nullopt;
}

void SdlHost::pumpInput(KeyQueue& keys) {
  lastPumpWall_ = wallNanos();
  if (endSignals_.pending().has_value()) closed_ = true;
  if (!notice_.empty() && lastPumpWall_ >= noticeUntil_) setNotice("");
  if (!window_.isOpen()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event, keys);
}

bool SdlHost::handleEvent(const SDL_Event& event, KeyQueue& keys) {
  const desktop::DesktopInput::Effects effects = input_.handle(event, keys);
  if (effects.closed) closed_ = true;
  if (effects.lost) frames_.lost();
  if (effects.hostKey != desktop::HostKey::None) handleHostKey(effects.hostKey);
  return effects.typed;
}

void SdlHost::holdWhilePaused(KeyQueue& keys) {
  if (!input_.paused() || closed_) return;
  // The machine stands still: no virtual time passes, the tone holds where
  // it is, and the picture stays as it was, redrawn as the window needs.
  sound_.hold(true, wallNanos());
  updateTitle();
  frames_.redrawIfLost(wallNanos());
  while (input_.paused() && !closed_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kRestingLookMillis) == 1) handleEvent(event, keys);
    if (endSignals_.pending().has_value()) closed_ = true;
    if (!notice_.empty() && wallNanos() >= noticeUntil_) setNotice("");
    frames_.redrawIfLost(wallNanos());
  }
  sound_.hold(false, wallNanos());
  // The wall clock ran on while virtual time stood still.
  pacer_.resync();
  updateTitle();
}

// ---------------------------------------------------------------------------
// Window keys

void SdlHost::handleHostKey(desktop::HostKey key) {
  switch (key) {
    case desktop::HostKey::ToggleFullscreen:
      window_.toggleFullscreen();
      frames_.lost();
      break;
    case desktop::HostKey::Faster:
      pacer_.faster();
      break;
    case desktop::HostKey::Slower:
      pacer_.slower();
      break;
    case desktop::HostKey::Mute:
      sound_.toggleMute();
      updateTitle();
      break;
    case desktop::HostKey::Screenshot:
      takeScreenshot();
      break;
    case desktop::HostKey::Pause:  // the input keeps the pause itself
    case desktop::HostKey::None:
      break;
  }
}

void SdlHost::takeScreenshot() {
  if (picture_ == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  try {
    const std::string folder = desktop::screenshotFolder(
        {std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")});
    const desktop::Screenshot shot =
        desktop::saveScreenshot(*picture_, options_.look.monitor, folder, local);
    setNotice("screenshot " + shot.picture);
  } catch (const OutputFileError& e) {
    std::fprintf(stderr, "orbiline: %s\n", e.what());
    setNotice(std::string("no screenshot: ").append(e.what()));
  }
}

void SdlHost::setNotice(std::string text) {
  notice_ = std::move(text);
  noticeUntil_ = wallNanos() + kNoticeNanos;
  updateTitle();
}

void SdlHost::showGameLine(std::string line) {
  gameLine_ = std::move(line);
  updateTitle();
}

void SdlHost::updateTitle() {
  std::string title = "Orbiline";
  if (!gameLine_.empty()) title.append(" \u2014 ").append(gameLine_);
  std::string states;
  if (input_.paused()) states = "paused";
  if (sound_.muted()) states += states.empty() ? "muted" : ", muted";
  if (!states.empty()) title += " (" + states + ")";
  if (!notice_.empty()) title += ": " + notice_;
  window_.setTitle(title);
}

// ---------------------------------------------------------------------------
// Sound and clock

void SdlHost::startTone(double hz, double seconds, std::int64_t) {
  // At a faster pace the program's time runs faster, and its tones with it.
  sound_.start(hz, seconds / pacer_.speed(), wallNanos());
}

void SdlHost::stopTone(std::int64_t) { sound_.stop(); }

int SdlHost::clockSeconds() {
  if (options_.second) return *options_.second;
  const auto now = std::chrono::system_clock::now();
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The second the run saw is fixed once read, so a recording names it.
  options_.second = nearestSecondOfMinute(millis);
  return *options_.second;
}

}  // namespace orbiline

#pragma once

#include <SDL_audio.h>
#include <SDL_gamecontroller.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/frame_pacer.h"
#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_keys.h"
#include "hosts/desktop/sdl_presenter.h"
#include "hosts/desktop/sdl_record.h"
#include "hosts/desktop/sdl_tone.h"
#include "platform/host.h"
#include "platform/picture.h"

struct SDL_Window;
union SDL_Event;

namespace orbiline {

// The desktop: a window with the 320x200 picture at the 4:3 shape of the
// original monitor, the keyboard (and a game controller) as PC key codes,
// the speaker on the audio device, and virtual time paced to the wall clock.
// The options set up the window around the program; with none, it is the
// program as it always was.
class SdlHost final : public Host {
 public:
  explicit SdlHost(desktop::DesktopOptions options = {});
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

  // Why no screen could be had, in one line; empty when one could.
  const std::string& screenProblem() const { return screenProblem_; }
  // The recorded run, when one was asked for; empty otherwise.
  std::string recording() const { return recording_ ? recording_->text() : std::string(); }

 private:
  bool openVideo();
  bool openWindow();
  bool openForeignWindow();
  void openAudio();
  void closeVideo();
  void openController(int joystickIndex);

  void showPicture(const Picture& picture);
  void presentNow(const Picture& picture);
  bool sizeWithinCap();
  void waitForDeadline(std::int64_t virtualNanos, KeyQueue& keys);

  void pumpInput(KeyQueue& keys);
  // Returns whether the event put a key in the queue.
  bool handleEvent(const SDL_Event& event, KeyQueue& keys);
  bool handleKeyDown(const SDL_Event& event, KeyQueue& keys);
  void handleHostKey(desktop::HostKey key);
  bool endsTheShow(const SDL_Event& event);
  bool deliver(std::string key, KeyQueue& keys);
  void handOver(std::int64_t virtualNanos, KeyQueue& keys);
  void takeSignals();
  void holdWhilePaused(KeyQueue& keys);
  // The window closed or a signal came: the run ends now.
  EndReason endRun(std::int64_t virtualNanos);

  void toggleFullscreen();
  void toggleMute();
  void takeScreenshot();
  void setNotice(std::string text);
  void updateTitle();

  desktop::DesktopOptions options_;
  sigset_t endSignals_;
  sigset_t savedSignalMask_;

  std::optional<bool> colourScreen_;
  std::string screenProblem_;
  bool closed_ = false;
  bool closeRecorded_ = false;
  SDL_Window* window_ = nullptr;
  bool foreignWindow_ = false;  // drawn into, never ours to manage
  std::unique_ptr<desktop::Presenter> presenter_;
  bool fullscreen_ = false;
  bool shownOnce_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  int maxWindowSide_ = 0;

  // Presenting: what is on screen now.
  const Picture* picture_ = nullptr;  // the program's screen, once it has shown one
  bool dirty_ = true;                 // the window lost what it showed
  bool pendingPresent_ = false;       // a picture waits for the next refresh
  std::uint64_t shownVersion_ = 0;
  Look look_{options_.look};
  desktop::PresentGate gate_{1'000'000'000 / 60};
  Picture blank_;  // what the show shows before its first frame

  FramePacer pacer_;
  std::int64_t lastPumpWall_ = 0;

  // Window keys.
  bool paused_ = false;
  bool swallowText_ = false;  // the text of the key that ended a pause
  bool muted_ = false;
  std::string notice_;  // in the title for a few seconds
  std::int64_t noticeUntil_ = 0;
  std::string title_;

  // The screen saver.
  bool showTyped_ = false;    // "3" and Enter are in the keyboard
  bool showStarted_ = false;  // the show's first frame has been drawn
  std::optional<int> pointerX_, pointerY_;

  // The controller.
  SDL_GameController* controller_ = nullptr;
  desktop::StickKeys stick_;

  // Recording: keys wait here and go to the program the way the replay
  // gives them, one to each look at an empty keyboard.
  std::optional<desktop::KeyRecording> recording_;
  std::deque<std::string> pending_;

  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::optional<desktop::ToneGenerator> tone_;
};

}  // namespace orbiline

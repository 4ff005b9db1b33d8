#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/frame_pacer.h"
#include "hosts/common/run_watch.h"
#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_frames.h"
#include "hosts/desktop/sdl_input.h"
#include "hosts/desktop/sdl_record.h"
#include "hosts/desktop/sdl_sound.h"
#include "hosts/desktop/sdl_window.h"
#include "io/stop_signals.h"
#include "platform/host.h"
#include "platform/picture.h"

namespace orbiline {

// The desktop: a window with the 320x200 picture at the 4:3 shape of the
// original monitor, the keyboard (and a game controller) as PC key codes,
// the speaker on the audio device, and virtual time paced to the wall clock.
// The options set up the window around the program; with none, it is the
// program as it always was.  The window, its frames, the input and the sound
// are pieces of their own; the host paces them and answers the program.
class SdlHost final : public WatchedHost {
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

  // A line about the game being played, shown beside the name in the title
  // (where a title can be seen); "" for none.
  void showGameLine(std::string line);

  // Why no screen could be had, in one line; empty when one could.
  const std::string& screenProblem() const { return window_.problem(); }
  // Writes the recorded run once more, whole, as it ended; false with the
  // reason in `problem` when the file cannot be written.  Nothing to do (and
  // true) without a recording, or when no screen could be had.
  bool finishRecording(std::string& problem);

 private:
  // SDL itself, shut down after every piece that uses it.
  struct SdlSession {
    SdlSession() = default;
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
  };

  bool openScreen();
  void waitForDeadline(std::int64_t virtualNanos, KeyQueue& keys);
  void waitForInput(KeyQueue& keys);
  void pumpInput(KeyQueue& keys);
  // Returns whether the event put a key in the queue.
  bool handleEvent(const SDL_Event& event, KeyQueue& keys);
  void holdWhilePaused(KeyQueue& keys);
  void handleHostKey(desktop::HostKey key);
  // The window closed or a signal came: the run ends now.
  EndReason endRun(std::int64_t virtualNanos);

  void takeScreenshot();
  void setNotice(std::string text);
  void updateTitle();

  desktop::DesktopOptions options_;
  // SIGINT, SIGTERM, and SIGHUP when the terminal goes: blocked in every
  // thread (made before SDL starts any) and collected at the frames and
  // polls, where they end the run as closing the window does.
  StopSignals endSignals_;
  SdlSession sdl_;
  desktop::DesktopWindow window_{options_};
  desktop::DesktopFrames frames_{window_, options_.look};
  desktop::DesktopInput input_{options_, options_.root || options_.windowId.has_value()};
  desktop::DesktopSound sound_{!options_.show || options_.sound, options_.mute};

  std::optional<bool> colourScreen_;
  bool closed_ = false;
  bool closeRecorded_ = false;
  const Picture* picture_ = nullptr;  // the program's screen, once it has shown one

  FramePacer pacer_;
  std::int64_t lastPumpWall_ = 0;
  bool polledSinceFrame_ = false;  // the program looked at an empty keyboard

  std::string notice_;  // in the title for a few seconds
  std::string gameLine_;
  std::int64_t noticeUntil_ = 0;

  // The screen saver, and a maze to start on.
  bool showTyped_ = false;    // their answers are in the keyboard
  bool showStarted_ = false;  // the show's first frame has been drawn

  std::optional<desktop::RecordingFile> recording_;
};

}  // namespace orbiline

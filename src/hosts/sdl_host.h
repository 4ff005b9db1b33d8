#pragma once

#include <SDL_audio.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/frame_pacer.h"
#include "hosts/sdl_presenter.h"
#include "hosts/sdl_tone.h"
#include "platform/host.h"
#include "platform/picture.h"

struct SDL_Window;
union SDL_Event;

namespace orbiline {

// The desktop: a window with the 320x200 picture at the 4:3 shape of the
// original monitor, the keyboard as PC key codes, the speaker on the audio
// device, and virtual time paced to the wall clock.
class SdlHost final : public Host {
 public:
  SdlHost();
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

 private:
  bool openVideo();
  void openAudio();
  void closeVideo();
  void pumpInput(KeyQueue& keys);
  // Returns whether the event put a key in the queue.
  bool handleEvent(const SDL_Event& event, KeyQueue& keys);
  void takeSignals();
  void toggleFullscreen();

  sigset_t endSignals_;
  sigset_t savedSignalMask_;

  std::optional<bool> colourScreen_;
  bool closed_ = false;
  SDL_Window* window_ = nullptr;
  desktop::Presenter presenter_;
  bool fullscreen_ = false;

  // Presenting: what is on screen now.
  bool dirty_ = true;
  std::uint64_t shownVersion_ = 0;
  int shownBackground_ = -1;
  int shownPalette_ = -1;

  FramePacer pacer_;
  std::int64_t lastPumpWall_ = 0;

  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::optional<desktop::ToneGenerator> tone_;
};

}  // namespace orbiline

#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_keys.h"
#include "hosts/desktop/sdl_record.h"
#include "platform/host.h"

namespace orbiline::desktop {

// The desktop's input as the PC's: the keyboard and a game controller as key
// strings, the keys the window keeps for itself, the window's own events,
// Pause, and for the screen saver the user's return.
class DesktopInput {
 public:
  // What an event asks of the host besides the keys it typed.
  struct Effects {
    bool typed = false;   // a key went to the program (or waits to)
    bool lost = false;    // the window lost what it showed
    bool closed = false;  // the window closed, or the user ended the show
    HostKey hostKey = HostKey::None;
  };

  DesktopInput(const DesktopOptions& options, bool foreignWindow)
      : options_(options), foreign_(foreignWindow) {}
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // Game controllers and typed text, for a window of our own.
  void open();
  Effects handle(const SDL_Event& event, KeyQueue& keys);

  // Pause holds the machine still until the next key, which goes no further.
  bool paused() const { return paused_; }

  // With a recording, or for the screen saver, keys wait here and go to the
  // program the way the replay gives them: one to each look at an empty
  // keyboard, written down as it goes.
  void handOver(std::int64_t virtualNanos, KeyQueue& keys, KeyRecording* recording);
  bool holding() const { return !held_.empty(); }
  // Answers typed for the user, as a user would type them: the screen
  // saver's choice of the show, a shared maze's answers.
  void typeForTheUser(const std::vector<std::string>& keys);

 private:
  bool handleKeyDown(const SDL_Event& event, KeyQueue& keys, Effects& effects);
  void handleController(const SDL_Event& event, KeyQueue& keys, Effects& effects);
  bool endsTheShow(const SDL_Event& event);
  bool deliver(std::string key, KeyQueue& keys);
  void openController(int joystickIndex);

  const DesktopOptions& options_;
  bool foreign_;
  bool paused_ = false;
  bool swallowText_ = false;  // the text of the key that ended a pause
  std::deque<std::string> held_;
  SDL_GameController* controller_ = nullptr;
  StickKeys stick_;
  std::optional<int> pointerX_, pointerY_;  // where the pointer rests, for the show
};

}  // namespace orbiline::desktop

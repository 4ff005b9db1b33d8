#include "hosts/desktop/sdl_input.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "hosts/desktop/quiet_stderr.h"
#include "hosts/desktop/sdl_x11.h"

namespace orbiline::desktop {

namespace {

// The pointer may drift this far before it ends the screen saver.
constexpr int kPointerSlack = 8;

}  // namespace

DesktopInput::~DesktopInput() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
}

void DesktopInput::open() {
  if (foreign_) return;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i) openController(i);
    }
  }
  SDL_StartTextInput();
}

void DesktopInput::openController(int joystickIndex) {
  if (controller_ != nullptr || !SDL_IsGameController(joystickIndex)) return;
  controller_ = SDL_GameControllerOpen(joystickIndex);
}

DesktopInput::Effects DesktopInput::handle(const SDL_Event& event, KeyQueue& keys) {
  Effects effects;
  if (foreign_) {
    // Someone else's window: its owner takes the input; its end is ours.
    effects.closed = foreignWindowGone(&event);
    effects.lost = event.type == SDL_WINDOWEVENT;
    return effects;
  }
  if (options_.show && endsTheShow(event)) {
    effects.closed = true;
    return effects;
  }
  switch (event.type) {
    case SDL_QUIT:
      effects.closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          effects.closed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          effects.lost = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      effects.lost = true;
      break;
    case SDL_KEYDOWN:
      effects.typed = handleKeyDown(event, keys, effects);
      break;
    case SDL_TEXTINPUT:
      if (paused_ || swallowText_) break;
      for (auto& code : keyStringsForText(event.text.text)) {
        effects.typed = deliver(std::move(code), keys) || effects.typed;
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                        controller_)) == event.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      handleController(event, keys, effects);
      break;
    default:
      break;
  }
  return effects;
}

bool DesktopInput::handleKeyDown(const SDL_Event& event, KeyQueue& keys, Effects& effects) {
  const SDL_Keysym& key = event.key.keysym;
  swallowText_ = false;
  const HostKey hostKey = hostKeyFor(key.sym, key.mod);
  if (hostKey != HostKey::None) {
    if (event.key.repeat) return false;
    // Pause again is a key like any other: it ends the pause.
    if (hostKey == HostKey::Pause) {
      paused_ = !paused_;
    } else {
      effects.hostKey = hostKey;
    }
    return false;
  }
  if (paused_) {
    // Any key ends the pause and goes no further, nor does its text.
    if (!isModifierKey(key.sym)) {
      paused_ = false;
      swallowText_ = true;
    }
    return false;
  }
  std::string code = keyStringFor(key.scancode, key.sym, key.mod);
  return !code.empty() && deliver(std::move(code), keys);
}

void DesktopInput::handleController(const SDL_Event& event, KeyQueue& keys, Effects& effects) {
  std::string code = keyStringForController(event, stick_);
  if (code.empty()) return;
  // As a key, a button or a push of the stick ends a pause and goes no
  // further.
  if (paused_) {
    paused_ = false;
  } else {
    effects.typed = deliver(std::move(code), keys);
  }
}

bool DesktopInput::endsTheShow(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_CONTROLLERBUTTONDOWN:
      return true;
    case SDL_MOUSEMOTION:
      // Where the pointer rests is where it was before the first movement
      // seen (SDL's first report, as the pointer enters, moves it nowhere).
      if (!pointerX_) {
        pointerX_ = event.motion.x - event.motion.xrel;
        pointerY_ = event.motion.y - event.motion.yrel;
      }
      return std::abs(event.motion.x - *pointerX_) + std::abs(event.motion.y - *pointerY_) >
             kPointerSlack;
    default:
      return false;
  }
}

bool DesktopInput::deliver(std::string key, KeyQueue& keys) {
  // A recorded run hands keys over as the replay does, and so do runs whose
  // first answers are typed for the user, so the user's keys come after
  // them; the type-ahead buffer's limit still holds.
  if (options_.record || options_.show || options_.choice) {
    if (held_.size() + keys.size() >= KeyQueue::kCapacity) return false;
    held_.push_back(std::move(key));
    return true;
  }
  return keys.push(std::move(key));
}

void DesktopInput::handOver(std::int64_t virtualNanos, KeyQueue& keys, KeyRecording* recording) {
  if (!keys.empty() || held_.empty()) return;
  if (recording != nullptr) recording->key(virtualNanos, held_.front());
  keys.push(std::move(held_.front()));
  held_.pop_front();
}

void DesktopInput::typeForTheUser(const std::vector<std::string>& keys) {
  held_.insert(held_.end(), keys.begin(), keys.end());
}

}  // namespace orbiline::desktop

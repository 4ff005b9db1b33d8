#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/picture.h"

namespace orbiline {

// Something that watches a run from outside the program, between frames: a
// share link offered when the maze on the screen can be built again, the text
// mirrored for a screen reader, a game's clock, the frames written to files.
// It reads what it needs of the run (the Program it was made with, the
// picture it is handed) and changes nothing of it, so a watch never alters
// what the program draws, when, or what it keeps.
class RunWatch {
 public:
  virtual ~RunWatch() = default;
  // After a frame is shown and its input taken: the picture as shown, at its
  // virtual time.
  virtual void frameShown(const Picture& picture, std::int64_t virtualNanos) = 0;
};

// A host whose runs can be watched: every host is one, and calls its watches
// once after each frame it shows, so a feature that watches a run is written
// once and works on the desktop, the web page and the replay alike.
class WatchedHost : public Host {
 public:
  // The watch is told of every frame from now on, after those added before
  // it; it must outlive the run.
  void watch(RunWatch& watch) { watches_.push_back(&watch); }

 protected:
  void tellWatches(const Picture& picture, std::int64_t virtualNanos) const {
    for (RunWatch* watch : watches_) watch->frameShown(picture, virtualNanos);
  }

 private:
  std::vector<RunWatch*> watches_;
};

// A watch that calls a function, for tests and tools; none set, it does
// nothing.
class FrameFunction final : public RunWatch {
 public:
  std::function<void(const Picture&, std::int64_t)> call;
  void frameShown(const Picture& picture, std::int64_t virtualNanos) override {
    if (call) call(picture, virtualNanos);
  }
};

}  // namespace orbiline

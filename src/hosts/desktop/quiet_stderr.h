#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace orbiline::desktop {

// Libraries probing for a display or a sound card write their complaints to
// stderr; the program has its own word for a missing screen and says
// nothing about missing sound.  While one of these lives, stderr goes to
// /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace orbiline::desktop

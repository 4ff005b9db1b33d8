#include "hosts/sdl_host.h"
#include "shell/mode_sequencer.h"

// The desktop program: the whole run on a window, the keyboard and the sound
// card.  It takes no command line.
int main() {
  orbiline::SdlHost host;
  return orbiline::runProgram(host);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBILINE_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORBILINE_LEAK_CHECKED 1
#endif
#ifdef ORBILINE_LEAK_CHECKED
// The session bus library that SDL's video start-up uses keeps a buffer until
// the process ends; that is its own, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

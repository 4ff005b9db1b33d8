#include "hosts/sdl_host.h"
#include "shell/mode_sequencer.h"

// The desktop program: the whole run on a window, the keyboard and the sound
// card.  It takes no command line.
int main() {
  orbiline::SdlHost host;
  return orbiline::runProgram(host);
}

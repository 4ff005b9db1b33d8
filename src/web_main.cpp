#include <emscripten.h>

#include "hosts/web_host.h"
#include "shell/mode_sequencer.h"

int main() {
  orbiline::WebHost host;
  const int status = orbiline::runProgram(host);
  EM_ASM({ window.orbiline.ended($0); }, status);
  return status;
}

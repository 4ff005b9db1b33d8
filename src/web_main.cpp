#include <emscripten.h>

#include "hosts/web_host.h"
#include "shell/mode_sequencer.h"

namespace {
// clang-format off
EM_JS(void, jsRunEnded, (int status), { window.orbiline.ended(status); });
// clang-format on
}  // namespace

int main() {
  orbiline::WebHost host;
  const int status = orbiline::runProgram(host);
  jsRunEnded(status);
  return status;
}

#include <emscripten.h>

#include "hosts/web_host.h"
#include "shell/mode_sequencer.h"

namespace {
// clang-format off
EM_JS(void, jsRunEnded, (int status, const char* reason), {
  window.orbiline.ended(status, UTF8ToString(reason));
});
// clang-format on
}  // namespace

int main() {
  orbiline::WebHost host;
  orbiline::Program program(host);
  const int status = program.run();
  // The page tells a quit from a break, so it can say which.
  jsRunEnded(status, orbiline::endReasonName(program.endReason()));
  return status;
}

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/sdl_host.h"
#include "io/command_line.h"
#include "io/output_file.h"
#include "shell/mode_sequencer.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBILINE_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORBILINE_LEAK_CHECKED 1
#endif

#ifdef ORBILINE_LEAK_CHECKED
// SDL unloads the OpenGL driver as it shuts down, and what the driver still
// holds then is reported as lost, from a library that is gone by the time of
// the report and so cannot be named in a suppression.  Kept loaded to the
// end, the driver's memory stays its own.
void keepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* library, std::size_t, void*) {
        if (library->dlpi_name != nullptr && library->dlpi_name[0] != '\0') {
          dlopen(library->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
#else
void keepLibrariesLoaded() {}
#endif

}  // namespace

// The desktop program: the whole run on a window, the keyboard and the sound
// card.  The command line only sets up the window around the program.
int main(int argc, char** argv) {
  orbiline::desktop::DesktopOptions options;
  try {
    options = orbiline::desktop::parseCommandLine(
        std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  } catch (const orbiline::cli::CommandLineError& e) {
    std::fprintf(stderr, "orbiline: %s\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(orbiline::desktop::usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("orbiline %s\n", ORBILINE_VERSION);
    return 0;
  }
  // A recording that could not be written is found out now, not after the
  // whole run.
  if (options.record) {
    try {
      orbiline::checkOutputFile(*options.record);
    } catch (const orbiline::OutputFileError& e) {
      std::fprintf(stderr, "orbiline: %s\n", e.what());
      return 2;
    }
  }

  orbiline::SdlHost host(options);
  orbiline::Program program(host);
  int status = program.run();
  if (!host.screenProblem().empty()) {
    std::fprintf(stderr, "orbiline: %s\n", host.screenProblem().c_str());
  }
  // The recording is kept as the run goes; its last write says how it ended.
  if (std::string problem; !host.finishRecording(problem)) {
    std::fprintf(stderr, "orbiline: %s\n", problem.c_str());
    status = 1;
  }
  keepLibrariesLoaded();
  return status;
}

#ifdef ORBILINE_LEAK_CHECKED
// The session bus library that SDL's video start-up uses keeps a buffer until
// the process ends; that is its own, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/daily_maze.h"
#include "hosts/desktop/bests_file.h"
#include "hosts/desktop/desktop_options.h"
#include "hosts/desktop/locale_text.h"
#include "hosts/desktop/run_notes.h"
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

// orbiline --bests: the bests, one a shape; a damaged file is told of.
int listBests(orbiline::desktop::BestsFile& file) {
  std::string problem;
  const orbiline::Bests bests = file.load(problem);
  if (!problem.empty()) std::fprintf(stderr, "orbiline: %s\n", problem.c_str());
  if (bests.all().empty()) {
    std::printf("No bests yet: walk a maze to its centre (menu choice 1).\n");
  } else {
    std::fputs(orbiline::desktop::forTheLocale(orbiline::bestsListing(bests)).c_str(), stdout);
  }
  return problem.empty() ? 0 : 1;
}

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
  orbiline::desktop::BestsFile bests(
      orbiline::desktop::BestsFile::pathFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
  if (options.bests) return listBests(bests);
  // Today's maze is a shared maze of the day's own.
  std::optional<orbiline::DailyMaze> daily;
  if (options.daily) {
    daily = orbiline::dailyMazeAt(std::time(nullptr));
    options.second = daily->second;
    options.choice = 1;
    options.vertices = daily->vertices;
    options.levels = daily->levels;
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
  orbiline::desktop::RunNotes notes(
      program, std::move(bests), daily, [&host] { return host.clockSeconds(); }, options.shareLink,
      {[&host](std::string line) { host.showGameLine(std::move(line)); }, stdout, stderr});
  notes.watchOn(host);
  int status = program.run();
  notes.runEnded();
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
// the process ends, and the sound server's client library a little of what
// SDL's sound opened: theirs, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libpulse.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "replay.h"

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) a write should fail and be reported
  // like any other, its temporary file removed, rather than the signal
  // ending the tool with half a file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  orbiline::StopSignals stop;
  return orbiline::replayMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                              &stop);
}

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "print.h"

int main(int argc, char** argv) {
  // Past a file size limit the write itself must fail, so the tool can say so
  // and remove its temporary file, rather than being killed half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  orbiline::StopSignals stop;
  return orbiline::printMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                             &stop);
}

#include <iostream>
#include <string>
#include <vector>

#include "replay.h"

int main(int argc, char** argv) {
  return orbiline::replayMain(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                              std::cerr);
}

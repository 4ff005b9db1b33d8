// The bound of the whole-process benchmark (whole_process.sh): a C++ program
// that starts, sets up the standard streams and ends, built and linked like
// the tools, so what it costs is what any of them costs before doing work.
#include <iostream>

int main() { return std::cout.good() ? 0 : 1; }

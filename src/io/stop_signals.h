#pragma once

#include <csignal>
#include <exception>
#include <optional>
#include <string>

namespace orbiline {

// The signals that ask a tool to stop: SIGINT (Ctrl+C), SIGTERM and SIGHUP,
// each unless the process started with it ignored.
// While a StopSignals lives they are blocked, so none of them ends the
// process at an arbitrary point with half a file written; they wait in a
// descriptor that the tool reads at its safe points (between frames, while it
// waits for input), where it ends the run as a failure: it throws Stopped,
// the files of the run are removed as the stack unwinds, and the tool exits
// with 128 + the signal's number, as a shell reports a process a signal ended.
//
// Make one at the start of main, before any thread; the descriptor and the
// blocked mask are given back when it goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal that has come, if any; never waits.
  std::optional<int> pending();
  // Throws Stopped if a stop signal has come.
  void check();
  // Readable once a stop signal has come: for poll() while waiting.
  int descriptor() const { return fd_; }

 private:
  sigset_t set_;
  int fd_ = -1;
  std::optional<int> came_;
  bool blocked_ = false;
};

// A run ended by a stop signal.  what() is "stopped by SIGNAME".
class Stopped : public std::exception {
 public:
  explicit Stopped(int signal);
  int signal() const { return signal_; }
  // 128 + the signal's number.
  int exitStatus() const { return 128 + signal_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int signal_;
  std::string message_;
};

}  // namespace orbiline

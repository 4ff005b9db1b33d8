#include "io/stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace orbiline {

namespace {

// The stop signals that would end the process now: one that the process was
// started with ignored (SIGHUP under nohup, SIGINT in a shell's background
// job) stays ignored, as it was meant to be.
sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) {
      sigaddset(&set, signal);
    }
  }
  return set;
}

}  // namespace

StopSignals::StopSignals() : set_(stopSet()) {
  const sigset_t& set = set_;
  // Where the descriptor cannot be had the signals keep their usual effect.
  if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return;
  blocked_ = true;
  fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    blocked_ = false;
  }
}

StopSignals::~StopSignals() {
  // A signal that came after the last look came when the work was done: it
  // is taken here, so that unblocking does not end a run that succeeded.
  while (fd_ >= 0) {
    signalfd_siginfo info{};
    if (::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) break;
  }
  if (fd_ >= 0) ::close(fd_);
  if (blocked_) ::sigprocmask(SIG_UNBLOCK, &set_, nullptr);
}

std::optional<int> StopSignals::pending() {
  if (came_ || fd_ < 0) return came_;
  signalfd_siginfo info{};
  ssize_t got = 0;
  do {
    got = ::read(fd_, &info, sizeof info);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof info)) came_ = static_cast<int>(info.ssi_signo);
  return came_;
}

void StopSignals::check() {
  if (const std::optional<int> signal = pending()) throw Stopped(*signal);
}

Stopped::Stopped(int signal) : signal_(signal) {
  const char* name = ::sigabbrev_np(signal);
  message_ = std::string("stopped by SIG").append(name ? name : std::to_string(signal));
}

}  // namespace orbiline

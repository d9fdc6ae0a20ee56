#include "app/signals.h"

// POSIX's signal masks and sigtimedwait are declared here; <csignal> promises only std::signal.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)

#include <ctime>
#include <string>

#include "platform/core/log.h"

namespace fw::app {

namespace {
sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}
// The two names spelled out: sigabbrev_np is glibc's alone, and the browser build has another C
// library.
const char* Name(int sig) {
  return sig == SIGTERM ? "TERM" : sig == SIGINT ? "INT" : "?";
}
}  // namespace

TerminationSignals::TerminationSignals() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool TerminationSignals::Arrived() {
  const sigset_t set = TerminationSet();
  const timespec now{0, 0};
  const int sig = sigtimedwait(&set, nullptr, &now);
  if (sig <= 0) return false;
  Log::Info(std::string("fuseway: SIG") + Name(sig) + " received: saving and quitting");
  return true;
}

}  // namespace fw::app

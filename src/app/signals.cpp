#include "app/signals.h"

#include <signal.h>

#include <cstring>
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
  Log::Info(std::string("fuseway: SIG") + sigabbrev_np(sig) + " received: saving and quitting");
  return true;
}

}  // namespace fw::app

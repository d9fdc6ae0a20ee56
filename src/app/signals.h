// SIGTERM and SIGINT end a run the way closing the window does: the frame loop stops, the store
// is flushed and the process exits 0. The signals are blocked and polled once a frame, so nothing
// runs inside a signal handler and no state is shared with one.
#pragma once

namespace fw::app {

class TerminationSignals {
 public:
  /// Blocks SIGTERM and SIGINT for the process (threads started later inherit the mask).
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  /// True (once, logged) when one of them has arrived since the last call.
  bool Arrived();
};

}  // namespace fw::app

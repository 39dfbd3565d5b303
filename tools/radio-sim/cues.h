// The signals radio-sim answers: SIGUSR1 is the operator's cue to send (as
// Enter on standard input is), SIGTERM, SIGINT and SIGHUP end it.
#pragma once

#include <csignal>

namespace radio_sim {

extern volatile std::sig_atomic_t told, stop_signal;

// Installs the handlers and blocks the signals: they are let through only
// while the line is waited on, so none is missed. SIGPIPE is ignored.
void catch_signals();

} // namespace radio_sim

/*
 * Turns signals into flags: one handler, installed by catch_signals(), does no more than set told
 * or stop_signal, which the waiting loops test.
 */
#include "cues.h"

#include <initializer_list>

namespace radio_sim {

volatile std::sig_atomic_t told = 0, stop_signal = 0;

namespace {
void on_signal(int sig) {
    if (sig == SIGUSR1)
        told = 1;
    else
        stop_signal = sig;
}
} // namespace

void catch_signals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    struct sigaction action {};
    action.sa_handler = on_signal;
    for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

} // namespace radio_sim

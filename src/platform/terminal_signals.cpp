#include "platform/terminal_signals.h"

#include "platform/console.h"
#include "platform/serial.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform::terminal_signals {

namespace {

// What the signal handlers need lives here, set up before they are installed.
int tty_fd = -1;
termios saved_termios{};
const char* leave_bytes = nullptr;
size_t leave_size = 0;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t raw_on = 0;        // the terminal is in our modes
volatile sig_atomic_t ending_signal = 0; // SIGTERM, SIGHUP or SIGINT received
volatile sig_atomic_t resized = 0;

// Writes everything unless the terminal is gone; safe in a signal handler.
void write_all(int fd, const char* p, size_t n) {
    for (int stalls = 0; n > 0 && stalls < 50;) {
        const ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
            ++stalls;
        } else {
            return;
        }
    }
}

void wake() {
    if (wake_pipe[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] ssize_t r = ::write(wake_pipe[1], &b, 1);
    }
}

void on_end(int sig) {
    const int e = errno;
    if (!ending_signal) ending_signal = sig;
    wake();
    errno = e;
}

void on_resize(int) {
    const int e = errno;
    resized = 1;
    wake();
    errno = e;
}

// The pump then takes the terminal back, if the program is in the foreground.
void on_continue(int) {
    const int e = errno;
    wake();
    errno = e;
}

void on_stop(int);

struct Handled {
    int sig;
    void (*handler)(int);
    struct sigaction previous;
};
void on_fatal(int sig);
std::array<Handled, 12> handled = {{
    {SIGTERM, on_end, {}},
    {SIGHUP, on_end, {}},
    {SIGINT, on_end, {}},
    {SIGWINCH, on_resize, {}},
    {SIGCONT, on_continue, {}},
    {SIGTSTP, on_stop, {}},
    {SIGSEGV, on_fatal, {}},
    {SIGBUS, on_fatal, {}},
    {SIGFPE, on_fatal, {}},
    {SIGILL, on_fatal, {}},
    {SIGABRT, on_fatal, {}},
    {SIGQUIT, on_fatal, {}},
}};

void install_handler(const Handled& h) {
    struct sigaction sa {};
    sa.sa_handler = h.handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked poll or sleep returns with EINTR
    ::sigaction(h.sig, &sa, nullptr);
}

// A crash: the terminal is restored and the serial ports given back, then
// the signal goes on to whatever handled it before (the default action ends
// the program).
void on_fatal(int sig) {
    restore();
    give_back_ports();
    for (const Handled& h : handled)
        if (h.sig == sig) ::sigaction(sig, &h.previous, nullptr);
    ::raise(sig);
}

// Ctrl-Z: the terminal is restored and the program stops; when it is
// continued the console takes the terminal back at its next pump.
void on_stop(int) {
    const int e = errno;
    restore();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Running again.
    for (const Handled& h : handled)
        if (h.sig == SIGTSTP) install_handler(h);
    wake();
    errno = e;
}

void restore_at_exit() {
    restore();
}

} // namespace

bool in_use() {
    return tty_fd >= 0;
}

bool install(int fd, const termios& saved, std::string_view leave) {
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    tty_fd = fd;
    saved_termios = saved;
    leave_bytes = leave.data();
    leave_size = leave.size();
    ending_signal = 0;
    resized = 0;
    for (Handled& h : handled) {
        ::sigaction(h.sig, nullptr, &h.previous);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (h.previous.sa_handler != SIG_IGN) install_handler(h);
    }
    static bool exit_hooked = false;
    if (!exit_hooked) exit_hooked = std::atexit(restore_at_exit) == 0;
    return true;
}

void uninstall() {
    restore();
    for (const Handled& h : handled)
        ::sigaction(h.sig, &h.previous, nullptr);
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
    tty_fd = -1;
}

const termios& saved_modes() {
    return saved_termios;
}

void entered() {
    raw_on = 1;
}

bool in_our_modes() {
    return raw_on;
}

void restore() {
    if (!raw_on) return;
    raw_on = 0;
    write_all(tty_fd, leave_bytes, leave_size);
    ::tcsetattr(tty_fd, TCSANOW, &saved_termios);
}

int wake_fd() {
    return wake_pipe[0];
}

void drain_wake() {
    char drain[64];
    while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
}

int end_signal() {
    return ending_signal;
}

void note_hang_up() {
    if (!ending_signal) ending_signal = SIGHUP;
}

void end_for_signal() {
    const int sig = ending_signal;
    if (termination_hook_t hook = termination_hook()) hook(sig);
    restore();
    give_back_ports();
    std::fflush(nullptr);
    ::_exit(128 + sig);
}

bool take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

void when_in_foreground(const std::function<void()>& take) {
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &stop, &previous);
    for (;;) {
        const pid_t owner = ::tcgetpgrp(tty_fd);
        if (ending_signal || owner < 0) break;
        if (owner == ::getpgrp()) {
            take();
            break;
        }
        ::raise(SIGSTOP);
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace platform::terminal_signals

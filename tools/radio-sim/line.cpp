/*
 * Gives the program a pseudo-terminal in place of a serial port, and the simulator its clock and
 * its waiting. Loop::wait() sleeps on the master side and on standard input until data, a cue, a
 * signal or the deadline, and returns what came in a Happened. It relies on catch_signals() having
 * blocked the signals, since it lets them in only around the wait.
 */
#include "line.h"

#include "cues.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace radio_sim {

int64_t now_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void sleep_until(int64_t us) {
    // An absolute time, so starting again after a signal does not lengthen the sleep.
    const timespec t{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

bool Line::open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    const char* name = ptsname(master_);
    if (!name) return false;
    path_ = name;
    // Kept open for unread(), and so that the master sees no hang-up when the program closes its
    // end.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return false;
    termios t{};
    if (tcgetattr(slave_, &t) != 0) return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CSTOPB | CLOCAL | CREAD;
    if (tcsetattr(slave_, TCSANOW, &t) != 0) return false;
    // Packet mode: every read from the master now begins with a status byte, which read_line()
    // depends on.
    int on = 1;
    return ioctl(master_, TIOCPKT, &on) == 0;
}

Line::~Line() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

int Line::unread() const {
    int n = 0;
    return ioctl(slave_, FIONREAD, &n) == 0 ? n : 0;
}

bool Line::send(uint8_t byte) {
    for (;;) {
        const ssize_t n = ::write(master_, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
}

Happened Loop::wait(int64_t until_us) {
    Happened h;
    std::array<pollfd, 2> fds{pollfd{line_.master(), POLLIN, 0}, pollfd{0, POLLIN, 0}};
    const nfds_t n = stdin_open_ ? 2 : 1;
    timespec limit{};
    timespec* limit_p = nullptr;
    // 0 means no deadline. One already past gives a zero timeout, so the input is still looked at
    // once.
    if (until_us > 0) {
        const int64_t left = std::max<int64_t>(until_us - now_us(), 0);
        limit = {time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
        limit_p = &limit;
    }
    sigset_t open_mask;
    sigemptyset(&open_mask);
    const int r = ppoll(fds.data(), n, limit_p, &open_mask);
    // ppoll runs a pending handler only when it returns for the signal; with
    // input ready it keeps the signal blocked, and a stand-in whose input is
    // never dry (`yes |`, `< /dev/zero`) would never stop. Let it in here.
    if (r > 0) {
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, &open_mask, &blocked);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
    }
    h.at_us = now_us();
    // Cleared as it is reported, so one signal counts as one cue.
    if (told) {
        told = 0;
        h.told = true;
    }
    if (r <= 0) return h;
    if (fds[0].revents & POLLIN) read_line(h);
    // A closed descriptor would make every later ppoll return at once, so it is dropped from the
    // set.
    if (n > 1 && (fds[1].revents & POLLNVAL))
        stdin_open_ = false;
    else if (n > 1 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
        read_stdin(h);
    return h;
}

void Loop::read_line(Happened& h) {
    uint8_t buffer[512];
    const ssize_t got = ::read(line_.master(), buffer, sizeof buffer);
    if (got <= 0) return;
    // The status byte is not passed on: 5 bytes read are 4 of data. A flush of the program's input
    // is what counts as setting up the port.
    if (buffer[0] == TIOCPKT_DATA)
        h.data.assign(buffer + 1, buffer + got);
    else if (buffer[0] & TIOCPKT_FLUSHREAD)
        h.set_up = true;
}

void Loop::read_stdin(Happened& h) {
    char buffer[256];
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got <= 0) {
        stdin_open_ = false;
        return;
    }
    // Several lines in one read make a single cue.
    if (std::memchr(buffer, '\n', size_t(got))) h.told = true;
}

int64_t WakeUps::until(int64_t until_us) {
    // The due time stays fixed until woke() sees it reached, however often the wait is cut short.
    if (!due_us_) due_us_ = now_us() + tick_us;
    return !until_us || due_us_ < until_us ? due_us_ : until_us;
}

void WakeUps::woke(int64_t at_us) {
    if (at_us < due_us_) return;
    latest_us_ = std::max(latest_us_, at_us - due_us_);
    // Counted from the actual waking, so one late tick does not make the next ones come early.
    due_us_ = at_us + tick_us;
}

} // namespace radio_sim

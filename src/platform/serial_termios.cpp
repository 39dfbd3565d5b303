#include "platform/serial.h"

#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::string com_device(int port) {
    const char* value = std::getenv(port == 0 ? "TAVO_COM1" : "TAVO_COM2");
    if (value && *value) return value;
    return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

namespace {

int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

speed_t baud(uint8_t settings) {
    static constexpr std::array<speed_t, 8> rates{B110,  B150,  B300,  B600,
                                                  B1200, B2400, B4800, B9600};
    return rates[settings >> 5];
}

// What a port found on its device when it took it, kept where the signal
// handlers reach it, so that every way out gives the device back as it was.
// `fd` is set last when a device is taken and cleared before it is closed.
struct Found {
    volatile sig_atomic_t fd = -1;
    volatile sig_atomic_t exclusive = 0; // TIOCEXCL set by this program
    termios settings{};
    bool settings_known = false;
    int modem_lines = 0;
    bool lines_known = false; // a pseudo-terminal and some adapters have none
};
std::array<Found, serial_ports> found;

// Async-signal-safe. The output drains first, so that no byte still leaving
// the adapter is sent at another speed or framing. Exclusive use is cleared
// before the close: a pseudo-terminal held open elsewhere would keep the
// mark and shut out every user but root. The lock goes with the descriptor.
void give_back(Found& f) {
    const int fd = f.fd;
    if (fd < 0) return;
    if (f.exclusive) ioctl(fd, TIOCNXCL);
    if (f.settings_known) tcsetattr(fd, TCSADRAIN, &f.settings);
    if (f.lines_known) ioctl(fd, TIOCMSET, &f.modem_lines);
    f.exclusive = 0;
    f.fd = -1;
    ::close(fd);
}

// Whether `fd` is the controlling terminal of this process: a transfer on
// it would take the user's own keyboard and screen.
bool own_terminal(int fd) {
    const pid_t session = tcgetsid(fd);
    return session >= 0 && session == getsid(0);
}

// The ports through termios. A port is open from the start of a transfer to
// its end; a device that has gone away is closed. A port that is not open
// answers line_timeout.
class TermiosPorts final : public SerialPort {
  public:
    ~TermiosPorts() override {
        for (auto& p : ports_)
            close_port(p);
    }

    // The device is opened afresh for every transfer: a lead unplugged and
    // plugged in again since the last one (or a stand-in that was restarted)
    // leaves a kept descriptor that no longer works.
    PortResult open(int port, const std::string& path) override {
        if (port < 0 || port >= int(ports_.size()))
            return {line_timeout, {PortFault::no_device, path, 0, ""}};
        Port& p = ports_[size_t(port)];
        close_port(p);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return {line_timeout, open_failure(path, errno)};
        const PortReason refused = take(fd, path);
        if (refused) {
            ::close(fd);
            return {line_timeout, refused};
        }
        Found& f = found[size_t(port)];
        f.settings_known = tcgetattr(fd, &f.settings) == 0;
        f.lines_known = ioctl(fd, TIOCMGET, &f.modem_lines) == 0;
        f.exclusive = 0;
        f.fd = fd;
        p.fd = fd;
        p.slot = size_t(port);
        p.path = path;
        // Set after the checks, so that a refused open never clears the
        // exclusive use of the program that holds the device; marked first,
        // so that a signal in between clears it.
        f.exclusive = 1;
        f.exclusive = ioctl(fd, TIOCEXCL) == 0;
        read_error_counts(p, p.counts);
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &lines); // a device without modem lines has none to raise
        return {0, {PortFault::none, path, 0, ""}};
    }

    void close(int port) override {
        if (port >= 0 && port < int(ports_.size())) close_port(ports_[size_t(port)]);
    }

    PortResult init(int port, uint8_t settings) override {
        Port* p = opened(port);
        if (!p) return {line_timeout, open_failure(com_device(port), EBADF)};
        const std::string path = p->path;
        const auto failed = [&] {
            const int err = errno;
            close_port(*p);
            return PortResult{line_timeout, {PortFault::other, path, err, ""}};
        };
        termios t{};
        if (tcgetattr(p->fd, &t) != 0) return failed();
        cfmakeraw(&t);
        cfsetispeed(&t, baud(settings));
        cfsetospeed(&t, baud(settings));
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        static constexpr std::array<tcflag_t, 4> sizes{CS5, CS6, CS7, CS8};
        t.c_cflag |= sizes[settings & 3] | CLOCAL | CREAD;
        if (settings & 0x04) t.c_cflag |= CSTOPB;
        if (settings & 0x08) {
            t.c_cflag |= PARENB;
            if (!(settings & 0x10)) t.c_cflag |= PARODD;
            t.c_iflag |= INPCK;
        }
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(p->fd, TCSANOW, &t) != 0) return failed();
        // Like a freshly set-up UART, the port holds nothing from before.
        tcflush(p->fd, TCIFLUSH);
        read_error_counts(*p, p->counts);
        return {status(port), {PortFault::none, path, 0, ""}};
    }

    uint16_t status(int port) override {
        Port* p = opened(port);
        if (!p) return line_timeout;
        uint16_t word = modem_status(*p);
        if (wait_for(*p, POLLIN, 0) == Wake::ready) word |= line_data_ready;
        return word;
    }

    uint16_t receive(int port) override {
        Port* p = opened(port);
        if (!p) return line_timeout;
        const int64_t until = steady_us() + 1'000'000;
        bool blocked = false;
        while (p->fd >= 0) {
            if (!blocked && wait_for(*p, POLLIN, 0) != Wake::ready) {
                before_block();
                blocked = true;
            }
            // A wait that a signal interrupts (a resize, a stop and a
            // continue) goes on for the rest of the second; past it, one
            // more look takes a byte that came meanwhile.
            const Wake wake = wait_for(*p, POLLIN, std::max<int64_t>(until - steady_us(), 0));
            if (wake == Wake::interrupted) continue;
            if (wake == Wake::timed_out) break;
            unsigned char byte = 0;
            const ssize_t n = ::read(p->fd, &byte, 1);
            if (n == 1) return uint16_t(line_errors(*p) | byte);
            // Readable with nothing to read is the end of the line: the
            // device has gone (a lead pulled out, the far end closed).
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                close_port(*p);
                break;
            }
        }
        return line_timeout;
    }

    uint16_t send(int port, uint8_t byte) override {
        Port* p = opened(port);
        if (!p) return line_timeout;
        const int64_t until = steady_us() + 1'000'000;
        bool blocked = false;
        while (p->fd >= 0) {
            const ssize_t n = ::write(p->fd, &byte, 1);
            if (n == 1) return 0;
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                close_port(*p);
                break;
            }
            if (!blocked) {
                before_block();
                blocked = true;
            }
            const Wake wake = wait_for(*p, POLLOUT, std::max<int64_t>(until - steady_us(), 0));
            if (wake == Wake::timed_out) break;
        }
        return line_timeout;
    }

    bool has_modem_lines(int port) override {
        const Port* p = opened(port);
        int lines = 0;
        return p && ioctl(p->fd, TIOCMGET, &lines) == 0;
    }

    void wait_data(int port, int64_t max_us) override {
        if (max_us <= 0) return;
        before_block();
        Port* p = opened(port);
        const int64_t until = steady_us() + max_us;
        for (;;) {
            const int64_t left = until - steady_us();
            if (left <= 0) return;
            if (!p || p->fd < 0) {
                timespec pause{time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
                if (nanosleep(&pause, nullptr) != 0) end_if_told();
                continue;
            }
            if (wait_for(*p, POLLIN, left) == Wake::ready) return;
        }
    }

    Readiness readiness(int port) override {
        const Port* p = opened(port);
        return {p ? p->fd : -1};
    }

  private:
    struct Port {
        int fd = -1;
        size_t slot = 0; // its entry in `found`
        std::string path;
        serial_icounter_struct counts{};
    };

    Port* opened(int port) {
        if (port < 0 || port >= int(ports_.size())) return nullptr;
        Port& p = ports_[size_t(port)];
        // Given back meanwhile (give_back_ports): the descriptor is no longer ours.
        if (p.fd >= 0 && found[p.slot].fd != p.fd) p.fd = -1;
        return p.fd >= 0 ? &p : nullptr;
    }

    // Why the device open on `fd` may not be used for a transfer: it is no
    // terminal, it is the user's own, or another program holds it. TIOCEXCL
    // keeps out only programs without CAP_SYS_ADMIN, so its mark is also
    // asked for, and the lock is taken without waiting. Nothing on the
    // device is changed before all of these are known.
    static PortReason take(int fd, const std::string& path) {
        termios t{};
        if (tcgetattr(fd, &t) != 0) return {PortFault::not_serial, path, 0, ""};
        if (own_terminal(fd)) return {PortFault::own_terminal, path, 0, ""};
        int held = 0;
        if (ioctl(fd, TIOCGEXCL, &held) == 0 && held) return {PortFault::in_use, path, 0, ""};
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) return open_failure(path, errno);
        return {};
    }

    static void close_port(Port& p) {
        if (p.fd < 0) return;
        give_back(found[p.slot]);
        p.fd = -1;
    }

    enum class Wake { ready, timed_out, interrupted };

    // Whether the port is ready for `events` within `us` microseconds. A
    // hung-up device is closed; a signal that ends the program ends it here.
    Wake wait_for(Port& p, short events, int64_t us) {
        pollfd pfd{p.fd, events, 0};
        const timespec limit{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
        const int n = ppoll(&pfd, 1, &limit, nullptr);
        if (n < 0 && errno == EINTR) {
            end_if_told();
            return Wake::interrupted;
        }
        if (n <= 0) return Wake::timed_out;
        if (pfd.revents & events) return Wake::ready;
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) close_port(p);
        return Wake::timed_out;
    }

    static uint16_t modem_status(const Port& p) {
        int lines = 0;
        if (ioctl(p.fd, TIOCMGET, &lines) != 0)
            return errno == ENOTTY || errno == EINVAL ? modem_dsr : 0;
        uint16_t word = 0;
        if (lines & TIOCM_CTS) word |= modem_cts;
        if (lines & TIOCM_DSR) word |= modem_dsr;
        if (lines & TIOCM_RI) word |= 0x40;
        if (lines & TIOCM_CD) word |= modem_dcd;
        return word;
    }

    // The driver's error counters, where it keeps them (a UART, most USB
    // adapters; not a pseudo-terminal).
    static bool read_error_counts(const Port& p, serial_icounter_struct& counts) {
        return ioctl(p.fd, TIOCGICOUNT, &counts) == 0;
    }

    // The errors counted since the last look, charged to the byte just read.
    static uint16_t line_errors(Port& p) {
        serial_icounter_struct now{};
        if (!read_error_counts(p, now)) return 0;
        uint16_t bits = 0;
        if (now.frame != p.counts.frame) bits |= line_framing;
        if (now.parity != p.counts.parity) bits |= line_parity;
        if (now.overrun != p.counts.overrun || now.buf_overrun != p.counts.buf_overrun)
            bits |= line_overrun;
        p.counts = now;
        return bits;
    }

    std::array<Port, serial_ports> ports_;
};

SerialPort* installed = nullptr;

} // namespace

SerialPort& serial() {
    static TermiosPorts termios_ports;
    return installed ? *installed : termios_ports;
}

void set_serial(SerialPort* port) {
    installed = port;
}

void give_back_ports() {
    for (Found& f : found)
        give_back(f);
}

namespace {

struct Guarded {
    int sig;
    struct sigaction previous;
};
std::array<Guarded, 9> guarded = {{{SIGINT, {}},
                                   {SIGTERM, {}},
                                   {SIGHUP, {}},
                                   {SIGQUIT, {}},
                                   {SIGABRT, {}},
                                   {SIGSEGV, {}},
                                   {SIGBUS, {}},
                                   {SIGFPE, {}},
                                   {SIGILL, {}}}};

// The ports go back, then the signal goes on to whatever handled it before:
// the default action ends the program with the status it always had.
void on_guarded(int sig) {
    const int e = errno;
    give_back_ports();
    for (const Guarded& g : guarded)
        if (g.sig == sig) ::sigaction(sig, &g.previous, nullptr);
    ::raise(sig);
    errno = e;
}

} // namespace

void give_back_ports_on_signals() {
    for (Guarded& g : guarded) {
        ::sigaction(g.sig, nullptr, &g.previous);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (g.previous.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_guarded;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(g.sig, &sa, nullptr);
    }
}

} // namespace platform

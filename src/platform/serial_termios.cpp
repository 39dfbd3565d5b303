#include "platform/serial.h"

#include "platform/console.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string device_path(int port) {
    const char* value = std::getenv(port == 0 ? "TAVO_COM1" : "TAVO_COM2");
    if (value && *value) return value;
    return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

speed_t baud(uint8_t settings) {
    static constexpr std::array<speed_t, 8> rates{B110,  B150,  B300,  B600,
                                                  B1200, B2400, B4800, B9600};
    return rates[settings >> 5];
}

// The ports through termios. A port is opened when a transfer raises its
// lines and kept open for that transfer; a device that has gone away is
// closed.
class TermiosPorts final : public SerialPort {
  public:
    ~TermiosPorts() override {
        for (auto& p : ports_)
            close_port(p);
    }

    // Every transfer starts here, so the device is opened afresh: a lead
    // unplugged and plugged in again since the last transfer (or a stand-in
    // that was restarted) leaves a kept descriptor that no longer works.
    void raise_lines(int port) override {
        if (port >= 0 && port < int(ports_.size())) close_port(ports_[size_t(port)]);
        Port* p = open_port(port);
        if (!p) return;
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(p->fd, TIOCMBIS, &lines); // a device without modem lines has none to raise
    }

    uint16_t init(int port, uint8_t settings) override {
        Port* p = open_port(port);
        if (!p) return line_timeout;
        termios t{};
        if (tcgetattr(p->fd, &t) != 0) {
            close_port(*p);
            return line_timeout;
        }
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
        if (tcsetattr(p->fd, TCSANOW, &t) != 0) {
            close_port(*p);
            return line_timeout;
        }
        // Like a freshly set-up UART, the port holds nothing from before.
        tcflush(p->fd, TCIFLUSH);
        read_error_counts(*p, p->counts);
        return status(port);
    }

    uint16_t status(int port) override {
        Port* p = open_port(port);
        if (!p) return line_timeout;
        uint16_t word = modem_status(*p);
        if (wait_for(*p, POLLIN, 0)) word |= line_data_ready;
        return word;
    }

    uint16_t receive(int port) override {
        Port* p = open_port(port);
        if (!p) return line_timeout;
        const int64_t until = steady_us() + 1'000'000;
        bool blocked = false;
        while (p->fd >= 0) {
            if (!blocked && !wait_for(*p, POLLIN, 0)) {
                before_block();
                blocked = true;
            }
            const int64_t left = until - steady_us();
            if (left < 0 || !wait_for(*p, POLLIN, left)) break;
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
        Port* p = open_port(port);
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
            const int64_t left = until - steady_us();
            if (left < 0 || !wait_for(*p, POLLOUT, left)) break;
        }
        return line_timeout;
    }

    void wait_data(int port, int64_t max_us) override {
        if (max_us <= 0) return;
        before_block();
        Port* p = open_port(port);
        const int64_t until = steady_us() + max_us;
        for (;;) {
            const int64_t left = until - steady_us();
            if (left <= 0) return;
            if (!p || p->fd < 0) {
                timespec pause{time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
                nanosleep(&pause, nullptr);
                continue;
            }
            if (wait_for(*p, POLLIN, left)) return;
        }
    }

  private:
    struct Port {
        int fd = -1;
        std::string path;
        serial_icounter_struct counts{};
    };

    Port* open_port(int port) {
        if (port < 0 || port >= int(ports_.size())) return nullptr;
        Port& p = ports_[size_t(port)];
        const std::string path = device_path(port);
        if (p.fd >= 0 && p.path != path) close_port(p);
        if (p.fd < 0) {
            p.fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (p.fd < 0) return nullptr;
            p.path = path;
            read_error_counts(p, p.counts);
        }
        return &p;
    }

    static void close_port(Port& p) {
        if (p.fd >= 0) ::close(p.fd);
        p.fd = -1;
    }

    // True when the port is ready for `events` within `us` microseconds.
    // A hung-up device is closed.
    bool wait_for(Port& p, short events, int64_t us) {
        pollfd pfd{p.fd, events, 0};
        const timespec limit{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
        const int n = ppoll(&pfd, 1, &limit, nullptr);
        if (n <= 0) return false;
        if (pfd.revents & events) return true;
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) close_port(p);
        return false;
    }

    static uint16_t modem_status(const Port& p) {
        int lines = 0;
        if (ioctl(p.fd, TIOCMGET, &lines) != 0)
            return errno == ENOTTY || errno == EINVAL ? modem_dsr : 0;
        uint16_t word = 0;
        if (lines & TIOCM_CTS) word |= 0x10;
        if (lines & TIOCM_DSR) word |= modem_dsr;
        if (lines & TIOCM_RI) word |= 0x40;
        if (lines & TIOCM_CD) word |= 0x80;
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

    std::array<Port, 2> ports_;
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

} // namespace platform

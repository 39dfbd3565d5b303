#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace platform {

void wait_ports(std::span<const PortWatch> watched, int64_t until_us) {
    const int64_t now = clock().now_us();
    if (until_us <= now) return;
    if (watched.size() == 1) {
        watched[0].serial->wait_data(watched[0].port, until_us - now);
        return;
    }
    std::vector<pollfd> fds;
    int64_t wake_us = until_us;
    for (const PortWatch& w : watched) {
        const SerialPort::Readiness ready = w.serial->readiness(w.port);
        if (ready.fd >= 0)
            fds.push_back({ready.fd, POLLIN, 0});
        else
            wake_us = std::min(wake_us, ready.byte_due_us);
    }
    if (wake_us <= now) return;
    const int64_t left = wake_us - now;
    if (fds.empty()) {
        clock().sleep_us(left);
        return;
    }
    before_block();
    const timespec limit{time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
    if (ppoll(fds.data(), fds.size(), &limit, nullptr) < 0 && errno == EINTR) end_if_told();
}

bool wait_ports_or_input(std::span<const PortWatch> watched, int input, int64_t until_us) {
    const int64_t now = clock().now_us();
    std::vector<pollfd> fds;
    if (input >= 0) fds.push_back({input, POLLIN, 0});
    int64_t wake_us = until_us;
    for (const PortWatch& w : watched) {
        const SerialPort::Readiness ready = w.serial->readiness(w.port);
        if (ready.fd >= 0)
            fds.push_back({ready.fd, POLLIN, 0});
        else
            wake_us = std::min(wake_us, ready.byte_due_us);
    }
    const int64_t left = std::max<int64_t>(0, wake_us - now);
    if (fds.empty()) {
        if (left > 0) clock().sleep_us(left);
        return false;
    }
    before_block();
    const timespec limit{time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
    if (ppoll(fds.data(), fds.size(), &limit, nullptr) < 0) {
        if (errno == EINTR) end_if_told();
        return false;
    }
    return input >= 0 && fds[0].revents != 0;
}

bool read_waiting(int fd, std::string& into, size_t max) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, std::min(max, sizeof buffer));
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    into.append(buffer, size_t(n));
    return true;
}

} // namespace platform

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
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

} // namespace platform

#include "link/radio.h"
#include "model/settings.h"
#include "platform/serial.h"

namespace {
constexpr uint8_t cloning_line = 0xE7; // 9600 baud, no parity, 8 data bits, 2 stop bits
}

platform::PortReason init_port() {
    auto& port = platform::serial();
    platform::PortReason reason = port.open(settings.com_port).reason;
    if (!reason) {
        const platform::PortResult set = port.init(settings.com_port, cloning_line);
        reason = set.reason;
        // A lead that does not feed DSR back is refused before any transfer starts.
        if (!reason && !(set.word & platform::modem_dsr))
            reason.fault = platform::PortFault::no_dsr;
    }
    if (reason) port.close(settings.com_port);
    return reason;
}

void release_port() {
    platform::serial().close(settings.com_port);
}

void flush_port() {
    auto& port = platform::serial();
    if (port.status(settings.com_port) & platform::line_data_ready) port.receive(settings.com_port);
}

#include "link/radio.h"
#include "platform/serial.h"
#include "platform/wire_record.h"

namespace {
constexpr uint8_t cloning_line = 0xE7; // 9600 baud, no parity, 8 data bits, 2 stop bits
}

platform::PortResult open_cloning_port(int com_port, const std::string& device) {
    auto& port = platform::serial();
    platform::PortResult opened = port.open(com_port, device);
    if (!opened.reason) opened = port.init(com_port, cloning_line);
    if (opened.reason) {
        platform::note_wire_outcome("PROBLEM WITH COM PORT: " + platform::describe(opened.reason));
        port.close(com_port);
    }
    return opened;
}

platform::PortReason init_port(int com_port, const std::string& device) {
    platform::PortResult set = open_cloning_port(com_port, device);
    // A lead that does not feed DSR back is refused before any transfer starts.
    if (!set.reason && !(set.word & platform::modem_dsr)) {
        set.reason.fault = platform::PortFault::no_dsr;
        platform::note_wire_outcome("PROBLEM WITH COM PORT: " + platform::describe(set.reason));
        platform::serial().close(com_port);
    }
    return set.reason;
}

void release_port(int com_port) {
    platform::serial().close(com_port);
}

void flush_port(int com_port) {
    auto& port = platform::serial();
    if (port.status(com_port) & platform::line_data_ready) port.receive(com_port);
}

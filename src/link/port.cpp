/*
 * Readies a lead's serial port for a transfer and gives it back afterwards. init_port adds a DSR
 * check to open_cloning_port; both leave the port open only on success, and release_port then has
 * to end the hold.
 */
#include "link/port.h"
#include "platform/serial.h"
#include "platform/wire_record.h"

namespace {
constexpr uint8_t cloning_line = 0xE7; // 9600 baud, no parity, 8 data bits, 2 stop bits
}

platform::PortResult open_cloning_port(const Lead& lead, const std::string& device) {
    auto& port = lead.line();
    platform::PortResult opened = port.open(lead.port, device);
    // This result replaces the one from open, so the word init_port tests for DSR is the one init
    // returned.
    if (!opened.reason) opened = port.init(lead.port, cloning_line);
    if (opened.reason) {
        platform::note_wire_outcome("PROBLEM WITH COM PORT: " + platform::describe(opened.reason));
        port.close(lead.port);
    }
    return opened;
}

platform::PortReason init_port(const Lead& lead, const std::string& device) {
    platform::PortResult set = open_cloning_port(lead, device);
    // A lead that does not feed DSR back is refused before any transfer starts.
    if (!set.reason && !(set.word & platform::modem_dsr)) {
        set.reason.fault = platform::PortFault::no_dsr;
        platform::note_wire_outcome("PROBLEM WITH COM PORT: " + platform::describe(set.reason));
        lead.line().close(lead.port);
    }
    return set.reason;
}

void release_port(const Lead& lead) {
    lead.line().close(lead.port);
}

void flush_port(const Lead& lead) {
    auto& port = lead.line();
    // Receives only when the status shows a byte ready, and at most once.
    if (port.status(lead.port) & platform::line_data_ready) port.receive(lead.port);
}

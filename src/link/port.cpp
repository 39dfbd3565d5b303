#include "app/settings.h"
#include "link/radio.h"
#include "platform/serial.h"

namespace {
constexpr uint8_t cloning_line = 0xE7; // 9600 baud, no parity, 8 data bits, 2 stop bits
}

int16_t init_port() {
    auto& port = platform::serial();
    port.raise_lines(com_port);
    const uint16_t word = port.init(com_port, cloning_line);
    if (word & platform::line_timeout) return -1;
    // A lead that does not feed DSR back is refused before any transfer starts.
    if (!(word & platform::modem_dsr)) return -1;
    return 0;
}

void flush_port() {
    auto& port = platform::serial();
    if (port.status(com_port) & platform::line_data_ready) port.receive(com_port);
}

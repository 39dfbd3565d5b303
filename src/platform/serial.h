// The serial ports of the cloning lead, with the results the program relies
// on from the BIOS serial services: a status word whose high byte is the line
// status and low byte the modem status.
#pragma once

#include "platform/port_result.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace platform {

enum : uint16_t {
    line_data_ready = 0x0100,
    line_overrun = 0x0200,
    line_parity = 0x0400,
    line_framing = 0x0800,
    line_timeout = 0x8000,
    modem_cts = 0x0010,
    modem_dsr = 0x0020,
    modem_dcd = 0x0080,
};

// How many ports one program may hold at once: COM1 and COM2, and the
// leads of a fleet run beyond them.
inline constexpr int serial_ports = 64;

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // Port 0 is COM1, 1 is COM2; the others are numbered on.
    //
    // A transfer opens its port on a device first and closes it when done.
    // Opening takes the device for this program alone (flock and, where the
    // device has it, TIOCEXCL), refuses one that another program holds, and
    // raises DTR and RTS. The process's own controlling terminal is refused
    // before anything on it changes. Closing gives the device up so that
    // anyone may open it next, with its settings and modem lines as found.
    virtual PortResult open(int port, const std::string& device) = 0;
    virtual void close(int port) = 0;
    // 0xE7: 9600 8N2. The reason names the device also when there is no fault.
    virtual PortResult init(int port, uint8_t settings) = 0;
    virtual uint16_t status(int port) = 0;             // looks, never waits
    virtual uint16_t receive(int port) = 0;            // byte in the low byte; waits up to 1 s
    virtual uint16_t send(int port, uint8_t byte) = 0; // waits up to 1 s
    // Waits until a byte is waiting or `max_us` has passed; polling loops
    // call this between looks instead of spinning.
    virtual void wait_data(int port, int64_t max_us) = 0;
    // Whether the open device reports modem lines at all: a pseudo-terminal
    // and some adapters have none, and their status counts DSR as present.
    virtual bool has_modem_lines(int port) = 0;

    // How a loop over several ports waits on this one: the descriptor to
    // poll(2) for a byte, or, for a port played in-process (fd -1), when on
    // clock() its next byte is due.
    struct Readiness {
        int fd = -1;
        int64_t byte_due_us = std::numeric_limits<int64_t>::max(); // none coming
    };
    virtual Readiness readiness(int /*port*/) { return {}; }
    // Told by a transfer that a byte's whole time-out passed with nothing
    // received, as a receive that timed out would have answered; the port
    // itself has nothing to do (a recorder of the line notes it).
    virtual void byte_timed_out(int /*port*/) {}
};

// One port a loop waits on for a byte.
struct PortWatch {
    SerialPort* serial;
    int port;
};
// Sleeps until a byte waits on one of `watched` or `until_us` on clock() has
// come, whichever is first; a single port waits through its own wait_data.
void wait_ports(std::span<const PortWatch> watched, int64_t until_us);
// The same, waking also when the descriptor `input` (an operator's answers)
// has something to read or has ended; true then.
bool wait_ports_or_input(std::span<const PortWatch> watched, int input, int64_t until_us);

// Reads what the descriptor `fd` holds now, without blocking, at most `max`
// bytes, onto `into`; false once it has ended (or failed).
bool read_waiting(int fd, std::string& into, size_t max);

// The device of COM1 or COM2 as the program is told it: TAVO_COM1 or
// TAVO_COM2 from the environment, by default /dev/ttyS0 or /dev/ttyS1.
std::string com_device(int port);

SerialPort& serial();
void set_serial(SerialPort* port); // nullptr restores the termios ports

// Gives back every device the termios ports hold, as a close does: exclusive
// use cleared, the lock dropped, and the line's settings (speed, framing,
// modes) and modem lines put back as the port found them, once the output
// has drained. Async-signal-safe, for the ways out that skip the close: a
// signal that ends the program, a crash.
void give_back_ports();

// For a program without the terminal console (which does this itself): the
// signals that end it (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and those of a crash
// or a failed assertion give the ports back first, then end it as before.
void give_back_ports_on_signals();

} // namespace platform

// Why a printer cannot be opened or written, carried beside the DOS
// critical-error code, so that the dialog can say what the device did.
#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <string>

namespace platform {

enum class PrinterFault : uint8_t {
    none,
    no_device,       // nothing answers at the path
    permission,      // the user may not open it
    no_reader,       // a FIFO that nobody is reading
    cannot_run,      // the command could not be started; `error` holds why
    stopped_reading, // the command went away before it had read everything
    exited,          // the command ended with a status other than 0, in `error`
    killed,          // the command was ended by the signal in `error`
    other,           // any other failure of the system; `error` holds its errno
};

struct PrinterReason {
    PrinterFault fault = PrinterFault::none;
    std::string device; // the path, or the command's program
    int error = 0;      // errno, for PrinterFault::cannot_run and other; see exited, killed
    // Permission denied: the group the device belongs to, when its members
    // may open it (the hint to join it), else empty.
    std::string group;

    explicit operator bool() const { return fault != PrinterFault::none; }
};

// A DOS critical-error code (NOT READY, WRITE FAULT, OUT OF PAPER) and why.
struct PrinterResult {
    int code = 0;
    PrinterReason reason;
};

// What a printer port writes to: the device's path, or a command's program.
struct PrinterTarget {
    std::string device;
    bool command = false;
};

// The reason in one line for a person: "/dev/lp0: no such device". Empty for
// PrinterFault::none. The device name is passed as it is; a caller that
// writes it to a terminal takes care of its control bytes.
std::string describe(const PrinterReason& reason);

// The code and reason of `op` on `target` failing with errno `err`.
PrinterResult printer_failure(const PrinterTarget& target, FileOp op, int err);

} // namespace platform

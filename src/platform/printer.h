// The printer ports behind the names "lpt1" and "lpt2".
#pragma once

#include "platform/printer_result.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform::detail {

// 0 for "lpt1", 1 for "lpt2" (any case), -1 for any other name.
int printer_number(const char* name);

// What a printer port writes to: a device or file, or the standard input of
// a command (then `child` is its process), and what its failures name.
struct PrinterSink {
    int fd = -1;
    pid_t child = -1;
    PrinterTarget target;
};

// Opens printer `number` for writing; fd stays -1 when it cannot be opened
// (after the device-error handler has had its say). `name` is the name the
// program opened, for injected failures.
PrinterSink open_printer(int number, const std::string& name);

// A write to a command's pipe: a command that has gone away is a failed write
// (EPIPE), never a signal that ends the program.
ssize_t write_to_command(int fd, const void* data, size_t size);

// Ends a print-out to a command: waits until the command has read all that
// went into the pipe `fd` or has ended without, closes the pipe and waits
// for the command. Why the print-out is not complete (a status other than
// 0, a signal, input left unread), or no fault.
PrinterReason finish_command(pid_t child, int fd, const PrinterTarget& target);

} // namespace platform::detail

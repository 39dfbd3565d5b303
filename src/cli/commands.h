// The subcommands of rq540. Each takes its entry of the command table and
// the arguments after its own name.
#pragma once

#include "cli/cli.h"
#include "cli/reply.h"
#include "files/file_io.h"
#include "platform/dos.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>

struct Command;

int run_show(const Command& command, std::span<const std::string> args, Io& io);
int run_check(const Command& command, std::span<const std::string> args, Io& io);
int run_diff(const Command& command, std::span<const std::string> args, Io& io);
int run_export_csv(const Command& command, std::span<const std::string> args, Io& io);
int run_import_csv(const Command& command, std::span<const std::string> args, Io& io);
int run_read(const Command& command, std::span<const std::string> args, Io& io);
int run_write(const Command& command, std::span<const std::string> args, Io& io);
int run_probe(const Command& command, std::span<const std::string> args, Io& io);
int run_log(const Command& command, std::span<const std::string> args, Io& io);
int run_receipt(const Command& command, std::span<const std::string> args, Io& io);
int run_doctor(const Command& command, std::span<const std::string> args, Io& io);
int run_wire(const Command& command, std::span<const std::string> args, Io& io);
int run_fleet(const Command& command, std::span<const std::string> args, Io& io);

// probe's checks of `device`, a line each on the reply's io.out or one
// object; its exit status.
int probe_port(const Reply& reply, const std::string& device, bool loopback);

// io.err after the head of a message from `command`: "rq540 read: ".
std::ostream& complain(Io& io, std::string_view command);

// Why an input read with platform::read_input could not be taken, or
// nullptr when it was read; `too_large` says what its bound is for.
const char* why_unread(platform::Input read, const char* too_large);

// A usage error: the message, a pointer to the help, and exit_usage.
int usage_error(Io& io, std::string_view command, const std::string& message);
// ": " and why a file was not read or written, to follow "cannot be read"
// or "cannot be written"; empty when no cause is known.
template <typename Step> std::string because(const FileResult<Step>& result) {
    const std::string why = describe(result);
    return why.empty() ? "" : ": " + why;
}

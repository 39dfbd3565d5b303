// The subcommands of rq540, each with its own help. Each takes its command
// line parsed by its entry of the command table.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "files/file_io.h"
#include "platform/dos.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>

int run_show(const Options& options, Io& io);
extern const char* const show_help_text;
int run_check(const Options& options, Io& io);
extern const char* const check_help_text;
int run_diff(const Options& options, Io& io);
extern const char* const diff_help_text;
int run_export_csv(const Options& options, Io& io);
extern const char* const export_csv_help_text;
int run_import_csv(const Options& options, Io& io);
extern const char* const import_csv_help_text;
int run_read(const Options& options, Io& io);
extern const char* const read_help_text;
int run_write(const Options& options, Io& io);
extern const char* const write_help_text;
int run_probe(const Options& options, Io& io);
extern const char* const probe_help_text;
int run_log(const Options& options, Io& io);
extern const char* const log_help_text;
int run_receipt(const Options& options, Io& io);
extern const char* const receipt_help_text;
int run_doctor(const Options& options, Io& io);
extern const char* const doctor_help_text;
int run_wire(const Options& options, Io& io);
extern const char* const wire_help_text;
int run_fleet(const Options& options, Io& io);
extern const char* const fleet_help_text;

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

// rq540 wire: a record of the line, as the transfers keep them beside their
// backups, shown as a table with the gaps that broke the pacing or a
// time-out marked.
#include "cli/commands.h"
#include "cli/options.h"
#include "platform/dos.h"
#include "platform/printable.h"
#include "platform/wire_record.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* help_text =
    "usage: rq540 wire FILE.wire\n"
    "\n"
    "Shows a record of the line (kept beside each transfer's backup) as a table:\n"
    "the time from the port's set-up, the gap to the byte before, the direction\n"
    "(rx from the radio, tx to it) and the byte in hexadecimal, with the line's\n"
    "errors and the modem lines as they changed. Marked with <<: a byte sent\n"
    "less than 1 s after the set-up or less than 20 ms after the one before (the\n"
    "radio's pacing), and a gap of 1 s or more before a byte received or a\n"
    "time-out (the program's time-out). The times are when the program saw each\n"
    "byte; a USB adapter passes bytes on in batches of up to 16 ms.\n"
    "\n"
    "Exit status: 0 shown, 2 usage error, 3 the file cannot be read or is no\n"
    "record.\n";

// A record holds a transfer; this is far beyond the longest.
constexpr size_t most_bytes = 16 << 20;

constexpr int64_t lead_in_us = 1'000'000;
constexpr int64_t pacing_us = 20'000;
constexpr int64_t timeout_us = 1'000'000;

std::string ms(int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(us) / 1000.0);
    return text;
}

std::string row(const std::string& time, const std::string& gap, const std::string& rest) {
    char text[48];
    std::snprintf(text, sizeof text, "%12s %11s  ", time.c_str(), gap.c_str());
    return text + rest;
}

} // namespace

int run_wire(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "wire";
    std::string error;
    const auto options = parse_options(args, {}, {}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << help_text;
        return exit_ok;
    }
    if (options->operands.size() != 1) return usage_error(io, me, "give one record");
    const std::string& path = options->operands[0];
    std::string bytes;
    switch (platform::read_input(path.c_str(), most_bytes, bytes)) {
    case platform::Input::ok:
        break;
    case platform::Input::missing:
        complain(io, me) << platform::printable(path) << ": no such file\n";
        return exit_file;
    case platform::Input::not_file_or_pipe:
        complain(io, me) << platform::printable(path) << ": not a file\n";
        return exit_file;
    case platform::Input::too_large:
        complain(io, me) << platform::printable(path) << ": too large for a record\n";
        return exit_file;
    case platform::Input::failed:
        complain(io, me) << platform::printable(path) << " cannot be read\n";
        return exit_file;
    }
    const auto record = platform::parse_wire(bytes, error);
    if (!record) {
        complain(io, me) << platform::printable(path) << ": " << error << "\n";
        return exit_file;
    }

    io.out << "device " << platform::printable(record->device) << "\n"
           << row("time ms", "gap ms", "dir byte") << "\n";
    int64_t last_byte_us = 0;
    bool sent_before = false;
    int marked = 0;
    for (const platform::WireEvent& e : record->events) {
        std::string words;
        for (const std::string& w : e.words)
            words += " " + platform::printable(w);
        using Kind = platform::WireEvent::Kind;
        if (e.kind != Kind::rx && e.kind != Kind::tx) {
            static constexpr const char* names[] = {"settings", "lines", "", "", "status", "close"};
            io.out << row(ms(e.time_us), "", names[e.kind] + words) << "\n";
            continue;
        }
        const int64_t gap = e.time_us - last_byte_us;
        std::string mark;
        if (e.kind == Kind::tx && !sent_before && gap < lead_in_us)
            mark = "  << under the radio's 1 s lead-in";
        else if (e.kind == Kind::tx && sent_before && gap < pacing_us)
            mark = "  << under the radio's 20 ms pacing";
        else if (e.kind == Kind::rx && last_byte_us > 0 && gap >= timeout_us)
            mark = "  << the program's 1 s time-out";
        if (!mark.empty()) ++marked;
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", e.byte.value_or(0));
        io.out << row(ms(e.time_us), ms(gap),
                      std::string(e.kind == Kind::rx ? "rx  " : "tx  ") + (e.byte ? byte : "--") +
                          words + mark)
               << "\n";
        // A time-out is the end of a wait, not a byte: the next gap is from
        // the last byte that came.
        if (e.byte) last_byte_us = e.time_us;
        if (e.kind == Kind::tx) sent_before = true;
    }
    if (!record->outcome.empty())
        io.out << "outcome " << platform::printable(record->outcome) << "\n";
    io.out << marked << (marked == 1 ? " gap" : " gaps") << " marked\n";
    return exit_ok;
}

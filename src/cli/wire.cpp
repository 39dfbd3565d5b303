// rq540 wire: a record of the line, as the transfers keep them beside their
// backups, shown as a table with the gaps that broke the pacing or a
// time-out marked.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "platform/dos.h"
#include "platform/wire_record.h"
#include "text/format.h"
#include "text/printable.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The 1 s and 20 ms told here are lead_in_us, pacing_us and timeout_us below, and the marks in
// marked_events spell them out again; a change to one has to reach all three places.
constexpr const char* help_text =
    "usage: rq540 wire [--json] FILE.wire\n"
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
    "--json   one JSON object instead: the device, the events with their times,\n"
    "         gaps and marks, the outcome and the count marked (see rq540(1))\n"
    "\n"
    "Exit status: 0 shown, 2 usage error, 3 the file cannot be read or is no\n"
    "record.\n";

// A record holds a transfer; this is far beyond the longest.
constexpr size_t most_bytes = 16 << 20;

// These limits are in microseconds, the unit of the events' times.
constexpr int64_t lead_in_us = 1'000'000;
constexpr int64_t pacing_us = 20'000;
constexpr int64_t timeout_us = 1'000'000;

// Three decimals keep each microsecond: 20500 becomes "20.500".
std::string ms(int64_t us) {
    return formatted("%.3f", double(us) / 1000.0);
}

// The heading goes through here as well as the events, which keeps the two columns aligned; `rest`
// follows unpadded.
std::string row(const std::string& time, const std::string& gap, const std::string& rest) {
    return formatted("%12s %11s  ", time.c_str(), gap.c_str()) + rest;
}

// One event of the record as the table shows it.
struct Shown {
    // Points into the record's own events, so the record must outlive the list and its events must
    // not be moved meanwhile.
    const platform::WireEvent* event;
    std::optional<int64_t> gap_us; // for a byte or its time-out
    std::string mark;              // why it broke the pacing or a time-out
};

// The events with the gaps before each byte, marked where they broke the
// radio's pacing or the program's time-out.
std::vector<Shown> marked_events(const platform::WireRecord& record) {
    using Kind = platform::WireEvent::Kind;
    std::vector<Shown> shown;
    // Time zero is the port's set-up, so the gap of the first byte is its whole time since then.
    int64_t last_byte_us = 0;
    bool sent_before = false;
    for (const platform::WireEvent& e : record.events) {
        // The other kinds carry no gap and leave last_byte_us alone, so a change of the modem
        // lines between two bytes does not shorten the gap between them.
        if (e.kind != Kind::rx && e.kind != Kind::tx) {
            shown.push_back({&e, std::nullopt, ""});
            continue;
        }
        const int64_t gap = e.time_us - last_byte_us;
        std::string mark;
        // Only the first byte sent is held to the lead-in; later ones are held to the pacing,
        // where 19999 is marked and 20000 is not. A reception is marked from exactly 1 s on, but
        // not while last_byte_us is still 0, since no earlier byte then exists to wait after.
        if (e.kind == Kind::tx && !sent_before && gap < lead_in_us)
            mark = "under the radio's 1 s lead-in";
        else if (e.kind == Kind::tx && sent_before && gap < pacing_us)
            mark = "under the radio's 20 ms pacing";
        else if (e.kind == Kind::rx && last_byte_us > 0 && gap >= timeout_us)
            mark = "the program's 1 s time-out";
        shown.push_back({&e, gap, mark});
        // A time-out is the end of a wait, not a byte: the next gap is from
        // the last byte that came.
        if (e.byte) last_byte_us = e.time_us;
        if (e.kind == Kind::tx) sent_before = true;
    }
    return shown;
}

const char* kind_name(platform::WireEvent::Kind kind) {
    // The kind is the index, so the names must stand in the order of the enumerators in
    // WireEvent::Kind, and a new kind needs its name at the same place.
    static constexpr const char* names[] = {"settings", "lines", "rx", "tx", "status", "close"};
    return names[kind];
}

std::string hex_byte(uint8_t b) {
    return formatted("%02X", b);
}

// The table and the JSON both take their total from here, so the two agree.
int count_marked(const std::vector<Shown>& shown) {
    int marked = 0;
    for (const Shown& s : shown)
        marked += s.mark.empty() ? 0 : 1;
    return marked;
}

void write_table(std::ostream& out, const platform::WireRecord& record,
                 const std::vector<Shown>& shown) {
    // The device, the words and the outcome are text out of the file, so they go through printable
    // before they are shown.
    out << "device " << printable(record.device) << "\n"
        << row("time ms", "gap ms", "dir byte") << "\n";
    for (const Shown& s : shown) {
        const platform::WireEvent& e = *s.event;
        std::string words;
        for (const std::string& w : e.words)
            words += " " + printable(w);
        // Without a gap the kind and its words take the place of direction and byte, and the gap
        // column stays blank.
        if (!s.gap_us) {
            out << row(ms(e.time_us), "", kind_name(e.kind) + words) << "\n";
            continue;
        }
        // A time-out has no byte and shows "--", as wide as two hexadecimal digits, so that what
        // follows stays in line.
        out << row(ms(e.time_us), ms(*s.gap_us),
                   std::string(kind_name(e.kind)) + "  " + (e.byte ? hex_byte(*e.byte) : "--") +
                       words + (s.mark.empty() ? "" : "  << " + s.mark))
            << "\n";
    }
    if (!record.outcome.empty()) out << "outcome " << printable(record.outcome) << "\n";
    const int marked = count_marked(shown);
    out << marked << (marked == 1 ? " gap" : " gaps") << " marked\n";
}

Json record_json(const Reply& reply, const platform::WireRecord& record,
                 const std::vector<Shown>& shown) {
    Json obj = reply.object();
    put_text(obj, "device", record.device);
    Json events = Json::array();
    for (const Shown& s : shown) {
        const platform::WireEvent& e = *s.event;
        Json event = {{"time_ms", double(e.time_us) / 1000.0}, {"kind", kind_name(e.kind)}};
        // Both keys are left out for an event that is no byte or time-out. A "byte" of null
        // therefore means a time-out, while "mark" is there for every event and is null when
        // nothing was broken.
        if (s.gap_us) {
            event["gap_ms"] = double(*s.gap_us) / 1000.0;
            event["byte"] = e.byte ? Json(hex_byte(*e.byte)) : Json(nullptr);
        }
        Json words = Json::array();
        for (const std::string& w : e.words)
            words.push_back(json_text(w));
        event["words"] = std::move(words);
        event["mark"] = s.mark.empty() ? Json(nullptr) : Json(s.mark);
        events.push_back(std::move(event));
    }
    obj["events"] = std::move(events);
    put_text(obj, "outcome", record.outcome);
    obj["marked"] = count_marked(shown);
    return obj;
}

} // namespace

const char* const wire_help_text = help_text;

// Reads the whole file, parses it and marks it before anything is shown, so a refused file gives a
// message and no half table. Marked gaps do not change the exit status: a record that could be
// shown ends with exit_ok.
int run_wire(const Options& options, Io& io) {
    constexpr const char* me = "wire";
    if (options.operands.size() != 1) return usage_error(io, me, "give one record");
    const std::string& path = options.operands[0];
    Reply reply(io, me, options.has("--json"));
    reply.carry("file", path);
    // A reason that starts with "cannot" goes on as a sentence after the path, "x.wire cannot be
    // read"; any other follows a colon, "x.wire: not a file".
    const auto refuse = [&](const std::string& why) {
        if (reply.json())
            reply.failure(why);
        else
            complain(io, me) << printable(path) << (why.starts_with("cannot") ? " " : ": ")
                             << printable(why) << "\n";
        return exit_file;
    };
    std::string bytes;
    switch (platform::read_input(path.c_str(), most_bytes, bytes)) {
    case platform::Input::ok:
        break;
    case platform::Input::missing:
        return refuse("no such file");
    case platform::Input::not_file_or_pipe:
        return refuse("not a file");
    case platform::Input::too_large:
        return refuse("too large for a record");
    case platform::Input::failed:
        return refuse("cannot be read");
    }
    std::string error;
    const auto record = platform::parse_wire(bytes, error);
    if (!record) return refuse(error);

    // The list points into `record`, which stays alive until the output is done.
    const std::vector<Shown> shown = marked_events(*record);
    if (reply.json())
        reply.send(record_json(reply, *record, shown));
    else
        write_table(io.out, *record, shown);
    return exit_ok;
}

// rq540 log: the ledger's transfers a line each, and the check of its chain.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/ledger_hook.h"
#include "cli/options.h"
#include "ledger/ledger.h"
#include "ledger/transfer_records.h"
#include "text/printable.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr const char* help_text =
    "usage: rq540 log [--radio TAG] [--since DATE] [--until DATE] [--failed]\n"
    "                 [--json]\n"
    "       rq540 log --check [--json]\n"
    "\n"
    "Lists the transfers of the ledger, oldest first, one line each: the number\n"
    "of its first record, the time it began (UTC), the radio's tag, the port,\n"
    "what was done (read, write, verify), how it ended (done; differs, for a\n"
    "read-back that gave another plan; failed; unfinished, for a transfer cut\n"
    "off before its result was written) and the data file, then why it failed\n"
    "or what differed. A '-' stands for what is not known.\n"
    "\n"
    "--radio TAG      only the transfers of that radio\n"
    "--since DATE     only those begun at DATE or later (UTC: 2026-12-31, or\n"
    "                 2026-12-31T17:10, to the millisecond)\n"
    "--until DATE     only those begun at DATE or before (the whole of a day\n"
    "                 or minute given)\n"
    "--failed         only those that did not end done\n"
    "--check          walk the hash chain: each record's hash must be that of\n"
    "                 the record before and its own fields. Prints the head\n"
    "                 hash, to be written down: records cut off at the end of\n"
    "                 the chain show only against it.\n"
    "--json           one JSON object a line instead (see the man page)\n"
    "\n"
    "The ledger is TAVO_LEDGER, or ledger.sqlite in $XDG_DATA_HOME/tavo.\n"
    "\n"
    "Exit status: 0 listed (--check: the chain is whole), 1 --check found a\n"
    "record that does not fit, 2 usage error, 3 the ledger is off, missing or\n"
    "cannot be read.\n";

// DATE as its ISO 8601 prefix: 2026-12-31, then T17:10, :02, .123, Z; a day
// of the calendar and a time of the clock, so that a mistyped one is refused
// rather than matching nothing.
bool valid_date(const std::string& date) {
    // A pattern to match by position: '0' stands for any digit, every other character for itself.
    // A shorter date is held against the front of it.
    constexpr std::string_view form = "0000-00-00T00:00:00.000Z";
    const size_t n = date.size();
    // The lengths at which a field ends: day, minute, second, millisecond, and the closing Z. A
    // date cut elsewhere, such as 2026-12-31T17, is refused.
    if (n != 10 && n != 16 && n != 19 && n != 23 && n != 24) return false;
    for (size_t i = 0; i < n; ++i) {
        const bool digit = date[i] >= '0' && date[i] <= '9';
        if (form[i] == '0' ? !digit : date[i] != form[i]) return false;
    }
    // Called only after the pattern has matched, so stoi sees nothing but digits and does not
    // throw.
    const auto number = [&](size_t at, size_t digits) {
        return std::stoi(date.substr(at, digits));
    };
    // The calendar check catches what the pattern lets through: 2026-02-29 has the right form but
    // is no day, while 2028-02-29 is one.
    const std::chrono::year_month_day day{std::chrono::year(number(0, 4)),
                                          std::chrono::month(unsigned(number(5, 2))),
                                          std::chrono::day(unsigned(number(8, 2)))};
    if (!day.ok()) return false;
    if (n >= 16 && (number(11, 2) > 23 || number(14, 2) > 59)) return false;
    // Seconds are there only from 19 characters on. A leap second, :60, is refused.
    return n < 19 || number(17, 2) <= 59;
}

// The conditions on a transfer, all of which must hold. An empty string means that the condition
// was not asked for.
struct Filter {
    std::string tag, since, until;
    bool failed = false;

    bool takes(const Transfer& t) const {
        const std::string& time = t.begun.time;
        if (!tag.empty() && t.begun.tag != tag) return false;
        // Fixed-width ISO 8601 text sorts in order of time, so strings can be compared directly.
        // The record's time is first cut to the length of the date given: 2026-12-31T17:10:45.123Z
        // becomes 2026-12-31T17:10, which equals that minute and passes both --since and --until.
        // Uncut, it would sort after the minute, and --until would lose everything but the exact
        // start of it.
        if (!since.empty() && time.substr(0, since.size()) < since) return false;
        if (!until.empty() && time.substr(0, until.size()) > until) return false;
        if (failed && t.outcome() == outcome_done) return false;
        return true;
    }
};

std::string or_dash(const std::string& text) {
    return text.empty() ? "-" : printable(text);
}

void write_line(Io& io, const Transfer& t) {
    const Record& last = t.last();
    // Every text comes from the database, which anyone may have edited.
    io.out << t.begun.id << "  " << or_dash(t.begun.time) << "  " << or_dash(t.begun.tag) << "  "
           << or_dash(t.begun.device) << "  " << or_dash(t.begun.action) << "  "
           << or_dash(t.outcome()) << "  " << or_dash(last.file);
    if (!last.reason.empty()) {
        std::string reason = last.reason;
        // Differences are stored one to a line, and a newline printed here would break the one
        // line per transfer: "a\nb" becomes "a; b". The replacement holds no newline, so the
        // search runs out.
        for (size_t at; (at = reason.find('\n')) != std::string::npos;)
            reason.replace(at, 1, "; ");
        io.out << "  (" << printable(reason) << ")";
    }
    io.out << "\n";
}

// Builds one object from both ends of a transfer: who, where and when from the begun record, how
// it came out from last(). The keys are the same for every transfer. Without a result record,
// result_record and end_time are null, while an unknown text is an empty string.
Json transfer_json(const Transfer& t) {
    const Record& last = t.last();
    Json obj;
    obj["record"] = t.begun.id;
    obj["result_record"] = t.result ? Json(t.result->id) : Json(nullptr);
    obj["time"] = json_text(t.begun.time);
    obj["end_time"] = t.result ? json_text(t.result->time) : Json(nullptr);
    put_text(obj, "tag", t.begun.tag);
    put_text(obj, "port", t.begun.device);
    put_text(obj, "port_id", t.begun.device_id);
    obj["what"] = json_text(t.begun.action);
    obj["outcome"] = json_text(t.outcome());
    // The record has one reason field for two uses, and the outcome decides which key gets it:
    // failed fills "reason", differs fills "differences", and any other outcome leaves them as ""
    // and [].
    put_text(obj, "reason", last.outcome == outcome_failed ? last.reason : "");
    Json differences = Json::array();
    if (last.outcome == outcome_differs)
        for (size_t from = 0; from < last.reason.size();) {
            // The min turns "no more newlines" into the end of the text, so the last piece needs
            // no newline after it. For "a\nb" the pieces are [0,1) and [2,3), then from is 4 and
            // the loop ends. A newline at the very end adds no empty entry.
            const size_t end = std::min(last.reason.find('\n', from), last.reason.size());
            differences.push_back(json_text(last.reason.substr(from, end - from)));
            from = end + 1;
        }
    obj["differences"] = differences;
    put_text(obj, "file", last.file);
    obj["file_sha256"] = json_text(last.file_sha256);
    put_text(obj, "backup", last.backup);
    obj["image"] = hex_text({reinterpret_cast<const char*>(last.image.data()), last.image.size()});
    put_text(obj, "program", t.begun.program);
    put_text(obj, "version", t.begun.version);
    put_text(obj, "user", t.begun.user);
    obj["hash"] = json_text(last.hash);
    return obj;
}

// Reports on the chain in either form and turns the finding into the exit status. The head hash is
// given for a broken chain too; in JSON, "record" and "problem" are null when the chain is whole.
int check(Io& io, const std::vector<Record>& records, bool json) {
    const ChainCheck found = check_chain(records);
    if (json) {
        Json obj;
        obj["whole"] = found.whole;
        obj["records"] = found.records;
        obj["head"] = json_text(found.head);
        obj["record"] = found.whole ? Json(nullptr) : Json(found.first_bad);
        obj["problem"] = found.whole ? Json(nullptr) : Json(found.problem);
        write_json_line(io.out, obj);
    } else {
        if (found.whole)
            io.out << "The chain is whole: " << found.records << " records.\n";
        else
            io.out << "Record " << found.first_bad << " does not fit: " << found.problem << ".\n";
        io.out << "Head hash: "
               << (found.head.empty() ? "none (no records)" : printable(found.head)) << "\n";
    }
    return found.whole ? exit_ok : exit_faults;
}

} // namespace

const char* const log_help_text = help_text;

int run_log(const Options& options, Io& io) {
    constexpr const char* me = "log";
    if (!options.operands.empty()) return usage_error(io, me, "unexpected " + options.operands[0]);
    Filter filter;
    if (!parse_radio_tag(options, filter.tag))
        return usage_error(io, me, "--radio is a tag of 1 to 32 of A-Z a-z 0-9 . _ -");
    // Each option is paired with the address of its field, so the assignment in the loop fills in
    // `filter` itself.
    for (const auto& [name, value] :
         {std::pair{"--since", &filter.since}, {"--until", &filter.until}})
        if (const std::string* date = options.value(name)) {
            if (!valid_date(*date))
                return usage_error(
                    io, me, std::string(name) + " is a UTC date: 2026-12-31 or 2026-12-31T17:10");
            *value = *date;
        }
    filter.failed = options.has("--failed");
    const bool json = options.has("--json");
    // Each hash covers the record before it, so the chain can only be checked over all records; a
    // filter would leave gaps that look like faults.
    const bool filtered =
        !filter.tag.empty() || !filter.since.empty() || !filter.until.empty() || filter.failed;
    if (options.has("--check") && filtered)
        return usage_error(io, me, "--check walks the whole chain and takes no filter");

    std::vector<Record> records;
    // Every usage error has been returned by this point, so a mistyped command is reported as such
    // even when the ledger is off or cannot be read.
    if (!read_ledger(io, me, records)) return exit_file;
    if (options.has("--check")) return check(io, records, json);
    // The filter works on whole transfers, not on single records, because --failed depends on how
    // a transfer ended.
    for (const Transfer& t : transfers_of(records)) {
        if (!filter.takes(t)) continue;
        if (json)
            write_json_line(io.out, transfer_json(t));
        else
            write_line(io, t);
    }
    // A filter that matches nothing prints nothing and is still a success.
    return exit_ok;
}

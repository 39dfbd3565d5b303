// rq540 receipt: the customer's change report for one radio, from the
// ledger: what it held when it came in, what was written, whether the
// read-back matched, and the changes in diff's words.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/ledger_hook.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "ledger/transfer_records.h"
#include "model/image.h"
#include "text/printable.h"

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* help_text =
    "usage: rq540 receipt TAG [--all] [--json]\n"
    "       rq540 receipt --record N [--json]\n"
    "\n"
    "The change report of one radio from the ledger, in plain text for a printer\n"
    "(rq540 receipt FB07 | lp): what the radio held when it came in (the last\n"
    "read of it before the write), what was written and from which file, whether\n"
    "the read-back matched, the changes from before to after in diff's words, the\n"
    "time, the operator, the port and the hash of the write's record.\n"
    "\n"
    "TAG              the radio's tag, as given to read, write and diff --port\n"
    "                 with --radio; the report is of its last write\n"
    "--all            a report for every write of the radio, oldest first\n"
    "--record N       the report of the write that record N belongs to (the\n"
    "                 number rq540 log shows)\n"
    "--json           one JSON object a report instead (see the man page)\n"
    "\n"
    "Exit status: 0 reported, 2 usage error, 3 the ledger is off, missing or\n"
    "cannot be read, or holds no such write.\n";

// A write with what the ledger says around it.
struct Report {
    // The pointers lead into the vector given to report_of, so a Report is good for as long as
    // that vector is neither changed nor destroyed. write is set for each report; the other two
    // are null when nothing was found.
    const Transfer* write = nullptr;
    const Transfer* before = nullptr;    // the last read of the radio before it
    const Transfer* read_back = nullptr; // its verify
};

bool image_of(const Transfer* t, Image& image) {
    // A failed read is recorded with an empty image, so the size is checked before copying. On
    // false the caller's image is left as it was.
    if (!t || !t->result || t->result->image.size() != eeprom_size) return false;
    std::copy(t->result->image.begin(), t->result->image.end(), image.begin());
    return true;
}

Report report_of(const std::vector<Transfer>& transfers, size_t at) {
    Report r;
    r.write = &transfers[at];
    const Record& w = r.write->begun;
    // Equal tags are enough, so a read of FB07 on one port belongs to a write of FB07 on another.
    // Two transfers without a tag are taken for the same radio only when the device is the same
    // too.
    const auto same_radio = [&](const Record& other) {
        return other.tag == w.tag && (!w.tag.empty() || other.device == w.device);
    };
    // Runs from at - 1 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping, and for at = 0 the loop does not run. Failed reads are passed over, and the
    // read-back of an earlier write has another action and is not taken.
    for (size_t i = at; i-- > 0;) {
        const Transfer& t = transfers[i];
        if (t.begun.action == action_read && same_radio(t.begun) && t.outcome() == outcome_done) {
            r.before = &t;
            break;
        }
    }
    for (size_t i = at + 1; i < transfers.size(); ++i) {
        const Transfer& t = transfers[i];
        if (!same_radio(t.begun)) continue;
        // A read-back after the radio's next write would speak for that write, so the search ends
        // here. Transfers of other radios in between were skipped above.
        if (t.begun.action == action_write) break;
        // The port and the program have to be those of the write, because a matching tag alone
        // would let in a check made some other way.
        if (t.begun.action == action_verify && t.begun.device == w.device &&
            t.begun.program == w.program) {
            r.read_back = &t;
            break;
        }
    }
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        // The last line has no newline after it, so the end of the text stands in. For "a\nb" the
        // ends are 1 and 3, giving "a" and "b"; a newline at the very end adds no empty line.
        const size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The changes from what the radio held to what was written; empty when
// either is not known.
std::optional<PlanDifferences> changes_of(const Report& r) {
    Image before{}, after{};
    // The image of a failed write is recorded too, so changes can be listed under a write that
    // failed; the report's Write line says which it was.
    if (!image_of(r.before, before) || !image_of(r.write, after)) return std::nullopt;
    return compare_plans(plan_of_image(before), plan_of_image(after));
}

std::string how_written(const Transfer& t) {
    // A transfer that was begun but not ended has no result, as when the command was interrupted.
    if (!t.result) return "unfinished: no result was recorded";
    if (t.result->outcome == outcome_failed) return "failed: " + t.result->reason;
    return "done";
}

std::string how_read_back(const Transfer* t) {
    if (!t) return "not read back";
    if (!t->result) return "unfinished: no result was recorded";
    if (t->result->outcome == outcome_done) return "matched: the radio holds the plan written";
    if (t->result->outcome == outcome_differs) return "differs: the radio gave back another plan";
    return "failed: " + t->result->reason;
}

void write_text(Io& io, const Report& r) {
    // Most details come from the transfer's last record, whose number and hash close the report.
    // The time is taken from the first one, when the write began.
    const Record& w = r.write->last();
    const auto line = [&](const char* head, const std::string& text) {
        io.out << head << printable(text) << "\n";
    };
    io.out << "RQ-540 CHANGE REPORT\n\n";
    line("Radio:      ", w.tag.empty() ? "(no tag)" : w.tag);
    line("Written:    ", r.write->begun.time + " UTC");
    line("Operator:   ", w.user);
    line("Program:    ", w.program + " " + w.version);
    line("Port:       ", w.device + (w.device_id.empty() ? "" : " (" + w.device_id + ")"));
    line("Data file:  ", w.file.empty() ? "(none)" : w.file);
    if (!w.file_sha256.empty()) line("SHA-256:    ", w.file_sha256);
    line("Write:      ", how_written(*r.write));
    if (r.before)
        line("Came in:    ",
             "read " + r.before->begun.time + " UTC (record " + std::to_string(r.before->begun.id) +
                 ")" +
                 (r.before->result->backup.empty() ? "" : ", kept in " + r.before->result->backup));
    else
        line("Came in:    ", "not known: no read of the radio before the write");
    line("Read-back:  ", how_read_back(r.read_back));
    // Only for this outcome does the reason hold a list of differences. After a failure it is a
    // message, and how_read_back has already put it on the line above.
    if (r.read_back && r.read_back->result && r.read_back->result->outcome == outcome_differs)
        for (const std::string& d : lines_of(r.read_back->result->reason))
            line("            ", d);
    io.out << "\nChanges from before to after:\n";
    // An empty list and no list are different answers: the first says nothing was changed, the
    // second that one of the two images is missing.
    if (const auto changes = changes_of(r)) {
        if (changes->differences.empty()) io.out << "  none: the radio held the plan already\n";
        for (const Difference& d : changes->differences)
            line("  ", d.text());
    } else {
        io.out << "  not known: "
               << (r.before ? "the write sent no image" : "the radio was not read before") << "\n";
    }
    io.out << "\n";
    line("Record:     ", std::to_string(w.id));
    line("Hash:       ", w.hash);
}

Json transfer_brief(const Transfer* t) {
    // null keeps the field in the report, so a reader can tell that there was no such transfer.
    if (!t) return nullptr;
    Json obj;
    // The number of the record that began the transfer, whereas the report's own record is the
    // number of the write's last one.
    obj["record"] = t->begun.id;
    obj["time"] = json_text(t->begun.time);
    obj["outcome"] = json_text(t->outcome());
    put_text(obj, "backup", t->result ? t->result->backup : "");
    return obj;
}

Json report_json(const Report& r) {
    const Record& w = r.write->last();
    Json obj;
    put_text(obj, "tag", w.tag);
    obj["record"] = w.id;
    obj["hash"] = json_text(w.hash);
    obj["time"] = json_text(r.write->begun.time);
    put_text(obj, "user", w.user);
    put_text(obj, "program", w.program);
    put_text(obj, "version", w.version);
    put_text(obj, "port", w.device);
    put_text(obj, "port_id", w.device_id);
    put_text(obj, "file", w.file);
    obj["file_sha256"] = json_text(w.file_sha256);
    obj["write"] = json_text(r.write->outcome());
    put_text(obj, "write_reason", r.write->outcome() == outcome_failed ? w.reason : "");
    obj["before"] = transfer_brief(r.before);
    obj["read_back"] = transfer_brief(r.read_back);
    // Stays an empty array for a match, for a failure and for no read-back; the outcome in
    // read_back tells them apart.
    Json back_differences = Json::array();
    if (r.read_back && r.read_back->result && r.read_back->result->outcome == outcome_differs)
        for (const std::string& d : lines_of(r.read_back->result->reason))
            back_differences.push_back(json_text(d));
    obj["read_back_differences"] = back_differences;
    if (const auto changes = changes_of(r)) {
        // Empty when the radio held the plan already; null, below, when the changes are not known.
        Json list = Json::array();
        for (const Difference& c : changes->differences)
            list.push_back({{"field", json_text(c.field)},
                            {"before", json_text(c.before)},
                            {"after", json_text(c.after)}});
        obj["differences"] = list;
    } else {
        obj["differences"] = nullptr;
    }
    return obj;
}

} // namespace

const char* const receipt_help_text = help_text;

int run_receipt(const Options& options, Io& io) {
    constexpr const char* me = "receipt";
    const std::string* record = options.value("--record");
    int64_t wanted = 0;
    if (record) {
        const auto [end, err] =
            std::from_chars(record->data(), record->data() + record->size(), wanted);
        // The whole text has to be a number: "12x" stops at the x and is refused, as are an empty
        // text, a number too large for 64 bits, 0 and "-3".
        if (err != std::errc() || end != record->data() + record->size() || wanted < 1)
            return usage_error(io, me, "--record is a record's number");
        if (!options.operands.empty() || options.has("--all"))
            return usage_error(io, me, "--record names the write; give no TAG or --all with it");
    } else if (options.operands.size() != 1) {
        return usage_error(io, me, "give the radio's TAG, or --record N");
    } else if (!valid_tag(options.operands[0])) {
        return usage_error(io, me, "a TAG is 1 to 32 of A-Z a-z 0-9 . _ -");
    }

    std::vector<Record> records;
    if (!read_ledger(io, me, records)) return exit_file;
    const std::vector<Transfer> transfers = transfers_of(records);
    std::vector<size_t> writes;
    for (size_t i = 0; i < transfers.size(); ++i) {
        const Transfer& t = transfers[i];
        if (record) {
            // A write has a record for its start and one for its result, and either number finds
            // it: if they are 41 and 42, --record 41 and --record 42 give the same report.
            if (t.begun.id == wanted || (t.result && t.result->id == wanted)) {
                if (t.begun.action != action_write) {
                    complain(io, me) << "record " << wanted << " is of a " << t.begun.action
                                     << ", not a write\n";
                    return exit_file;
                }
                writes.push_back(i);
            }
        } else if (t.begun.action == action_write && t.begun.tag == options.operands[0]) {
            writes.push_back(i);
        }
    }
    if (writes.empty()) {
        if (record)
            complain(io, me) << "the ledger holds no record " << wanted << "\n";
        else
            complain(io, me) << "the ledger holds no write of " << options.operands[0] << "\n";
        return exit_file;
    }
    // The positions were gathered in ledger order, so the last is the latest write: 3, 8, 12
    // leaves 12. The list is not empty here, which end() - 1 depends on, and a single entry from
    // --record stays.
    if (!options.has("--all")) writes.erase(writes.begin(), writes.end() - 1);
    const bool json = options.has("--json");
    for (size_t n = 0; n < writes.size(); ++n) {
        const Report r = report_of(transfers, writes[n]);
        if (json) {
            write_json_line(io.out, report_json(r));
            continue;
        }
        // Two empty lines set a report apart from the one before; the first has none above it.
        if (n > 0) io.out << "\n\n";
        write_text(io, r);
    }
    return exit_ok;
}

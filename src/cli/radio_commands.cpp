// rq540 read and write: the cloning transfers of the screen, run from a
// script. The operator sets the radio up before the command starts.
#include "cli/check.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/findings_json.h"
#include "cli/image_fields.h"
#include "cli/ledger_hook.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "cli/reply.h"
#include "cli/transfer_steps.h"
#include "files/files.h"
#include "link/port.h"
#include "model/data_layout.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "text/printable.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The limits named here are enforced in run_read: the split against split_limit, the wait by
// parse_wait and the tag by parse_radio_tag. Text and checks have to change together.
constexpr const char* read_help =
    "usage: rq540 read --port DEV -o FILE.ch [--radio TAG] [--split MHZ]\n"
    "                  [--wait SECONDS] [--force] [--json]\n"
    "\n"
    "Reads the radio's memory image over the cloning lead on DEV, as RADIO, UPLOAD\n"
    "does: set the radio up for sending first, run the command, then move the\n"
    "channel selector from Ch 1 to Ch 2. The image is checked by its sum and\n"
    "written to FILE.ch byte for byte, followed by the default split, which the\n"
    "radio does not hold: the band's default (0.0 MHz VHF, 5.0 MHz UHF) unless\n"
    "--split gives one. A backup is kept as the screen keeps one.\n"
    "\n"
    "--port DEV       the serial device of the lead, for example /dev/ttyUSB0\n"
    "-o FILE.ch       the data file to write\n"
    "--radio TAG      the radio's tag for the ledger and the backup's name: 1 to 32\n"
    "                 of A-Z a-z 0-9 . _ -\n"
    "--split MHZ      the default split to store, -99.9 to 99.9\n"
    "--wait SECONDS   give up when the radio has not started sending by then\n"
    "                 (without it the command waits until interrupted)\n"
    "--force          replace FILE.ch when it exists\n"
    "--json           one JSON object on standard output instead of the\n"
    "                 messages: the file, the backup or the error (see rq540(1))\n"
    "\n"
    "The transfer is recorded in the ledger (see rq540 log).\n"
    "\n"
    "Exit status: 0 read and written, 2 usage error, 3 FILE.ch exists without\n"
    "--force or could not be written, or the ledger could not be written, 4 the\n"
    "port, the lead or the radio failed:\n"
    "PROBLEM WITH COM PORT (with the reason, as for write), TIME OUT, CHECK THE\n"
    "LEAD IS CONNECTED, CHECKSUM ERROR.\n";

// The same failure can end in two statuses: a lead that fails a single write gives exit_transfer,
// while with --repeat write_fleet folds it into exit_faults with the rest of the run.
constexpr const char* write_help =
    "usage: rq540 write --port DEV [--radio TAG] [--force] FILE.ch\n"
    "                   [--verify [--wait SECONDS]] [--repeat] [--json]\n"
    "\n"
    "Writes FILE.ch into the radio over the cloning lead on DEV, as RADIO,\n"
    "DOWNLOAD does: set the radio up for receiving first, then run the command.\n"
    "The image is built from the file's hardware parameters and channels and\n"
    "named after FILE.ch; its first byte leaves a second after the start, then\n"
    "one every 20 ms. A backup is kept as the screen keeps one.\n"
    "\n"
    "Only a data file goes out: 78 bytes (or 70, an image without its split) in\n"
    "which check finds nothing the radio would take wrongly. A wrong sum is\n"
    "made right, and the radio holds no split; any other fault is named and\n"
    "nothing is sent.\n"
    "\n"
    "--port DEV       the serial device of the lead, for example /dev/ttyUSB0\n"
    "--radio TAG      the radio's tag for the ledger and the backups' names: 1 to\n"
    "                 32 of A-Z a-z 0-9 . _ - (not with --repeat)\n"
    "--force          send a 70- or 78-byte file with faults as the full screen\n"
    "                 would after loading it (frequencies clamped to the band\n"
    "                 and snapped to the raster, tones past their tables off),\n"
    "                 after naming the faults and what loading changes\n"
    "--verify         then read the radio back and compare the plan it gives\n"
    "                 with the plan sent, as diff does: set the radio up for\n"
    "                 sending when asked, then move the channel selector from\n"
    "                 Ch 1 to Ch 2. Bytes outside the plan that differ are noted\n"
    "                 and do not count. The read-back keeps a backup as read does.\n"
    "--wait SECONDS   with --verify, give up when the radio has not started\n"
    "                 sending back by then (without it the command waits)\n"
    "--repeat         a fleet: after each radio, ask on standard error for the\n"
    "                 next and read the answer from standard input, a line each\n"
    "                 (Enter for the next radio, q or the end of input to stop);\n"
    "                 one line on standard output per radio, then a summary\n"
    "--json           JSON on standard output instead of the messages: one\n"
    "                 object, or with --repeat one a radio and then the\n"
    "                 summary, with the outcome, the differences and the error\n"
    "                 (see rq540(1))\n"
    "\n"
    "The write and the read-back are recorded in the ledger (see rq540 log).\n"
    "\n"
    "Exit status: 0 written (and verified), 1 the radio gave back another plan\n"
    "(the differences on standard output) or, with --repeat, a radio failed,\n"
    "2 usage error, 3 FILE.ch could not be read, is not a data file, or has\n"
    "faults (without --force), or the ledger could not be written, 4 the port,\n"
    "the lead or the radio failed: PROBLEM WITH COM PORT (with the reason: no\n"
    "such device, permission denied, not a serial device, in use by another\n"
    "program, your own terminal, the lead does not return DSR), NOT CONNECTED,\n"
    "or a read-back that broke off, had a wrong sum or did not come.\n";

constexpr const char* bad_tag = "--radio is a tag of 1 to 32 of A-Z a-z 0-9 . _ -";

constexpr const char* next_radio = "connect the next radio and press Enter, or q to stop";

// What became of one radio of a write.
struct Outcome {
    // One of exit_ok, exit_transfer, exit_file or exit_faults. exit_faults comes with an empty
    // failure and means that the read-back worked but gave another plan.
    int status = exit_ok;     // as a write of that radio alone exits
    // Also set when the ledger cannot be written. The reports use it to tell a failure from a
    // difference, so it must stay empty for a plan that merely differs.
    std::string failure;      // why a transfer failed
    // Stays empty when the read-back failed, so an empty list is a match only together with an
    // empty failure. Notes can be present in a verified outcome.
    PlanDifferences compared; // with --verify
};

// The differences a line each, as the ledger keeps them.
std::string joined_lines(const std::vector<Difference>& differences) {
    // The newline goes between differences and not after the last. receipt splits the text at
    // newlines again, so a Difference whose text held one would come out there as two.
    std::string text;
    for (const Difference& d : differences)
        text += (text.empty() ? "" : "\n") + d.text();
    return text;
}

// Writes `image` into the radio on `device`, then, given how long to wait
// for it, reads it back and compares. The transfers' messages go to io.err
// as they happen; the outcome is the caller's to report.
Outcome write_radio(Io& io, const std::string& device, const Image& image, double split,
                    const Wait* verify, CommandLedger& ledger, const BackupLabel& label) {
    constexpr const char* me = "write";
    Outcome outcome;
    // Both helpers fill in the outcome and hand back a copy, so that each early exit below is a
    // single return.
    const auto failed = [&](std::string why) {
        outcome.status = exit_transfer;
        outcome.failure = std::move(why);
        return outcome;
    };
    const auto unrecorded = [&] {
        outcome.status = exit_file;
        outcome.failure = "the ledger cannot be written";
        return outcome;
    };
    // This object belongs to one radio: in a fleet the port is opened anew for each, and the
    // destructor here has run before the operator is asked for the next.
    const PortRelease release(command_lead());
    // Opened before the ledger is told of a write, so a port that does not open is not entered as
    // a transfer that was begun.
    if (std::string why = open_port(device); !why.empty()) return failed(why);
    flush_port(command_lead());
    // Comes before the first byte goes out: when the ledger does not take the start of the write,
    // nothing is sent.
    if (!ledger.begin(io, action_write)) return unrecorded();
    // Kept before the sending, so a write that breaks off midway has its backup too, and both
    // endings below can pass its path to the ledger.
    const std::string backup = back_up(io, me, image, split, "write", label);
    if (std::string why = send_image(io, device, image); !why.empty()) {
        // The image is recorded for a failed write as well, since part of it may already be in the
        // radio.
        ledger.end(io, outcome_failed, why, image, backup);
        return failed(why);
    }
    // The write is closed as done before the read-back starts. The read-back is a transfer of its
    // own in the ledger, and its failure does not turn the write into a failed one.
    ledger.end(io, outcome_done, "", image, backup);
    if (!verify) return outcome;

    // The port stays open from the write through the read-back: the radio
    // answers on the same lead, and nothing else may take it in between.
    io.err << "Set the radio up for sending: Switch OFF, select Ch 6, and while holding\n"
              "PTT Switch, switch back ON and select Ch 1. Release PTT Switch.\n";
    // By now the image is in the radio. A ledger that does not take the start of the read-back
    // still ends the radio with exit_file, and no read-back is tried.
    if (!ledger.begin(io, action_verify)) return unrecorded();
    Image back{};
    if (std::string why = receive_image(io, device, *verify, back); !why.empty()) {
        // No image and no backup are recorded, because back is not to be relied on after a failed
        // receive.
        ledger.end(io, outcome_failed, why, {}, "");
        // The prefix sets this apart from a failed write, which has the same status: here the
        // radio has been written and just the proof is missing.
        return failed("read-back: " + noted(why, "; the radio is not verified"));
    }
    // The radio holds no split, so the backup of the read-back gets the default for the band found
    // in the image that came back, not the split of the file sent.
    const RadioPlan got = plan_of_image(back);
    const std::string kept = back_up(io, me, back, default_split(got.hardware.band), "read", label);
    // Plans are compared rather than bytes, the one sent first and the one received second. Bytes
    // that differ outside the plan come back as notes, and the status below looks at differences
    // alone.
    outcome.compared = compare_plans(plan_of_image(image), got);
    if (!outcome.compared.differences.empty()) outcome.status = exit_faults;
    // With no differences the joined text is empty and the read-back is recorded as done;
    // otherwise the text is the reason that receipt later prints.
    ledger.end(io, outcome.compared.differences.empty() ? outcome_done : outcome_differs,
               joined_lines(outcome.compared.differences), back, kept);
    return outcome;
}

// Joined with "; " rather than newlines because write_fleet puts the result inside the one line it
// prints for a radio.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

std::string joined(const std::vector<Difference>& differences) {
    std::vector<std::string> lines;
    for (const Difference& d : differences)
        lines.push_back(d.text());
    return joined(lines);
}

// A radio's outcome as an object: "outcome" written, verified, differs or
// failed, then "error", or the read-back's differences and notes.
Json outcome_json(const Reply& reply, const Outcome& outcome, bool verify) {
    Json obj = reply.object();
    // The order of the tests matters: a status other than exit_ok means a difference if no failure
    // was noted, and a failure otherwise. exit_faults with an empty failure gives "differs";
    // exit_transfer with a reason gives "failed".
    obj["outcome"] = outcome.status == exit_ok ? (verify ? "verified" : "written")
                     : outcome.failure.empty() ? "differs"
                                               : "failed";
    if (!outcome.failure.empty()) put_text(obj, "error", outcome.failure);
    // Left out after a failure, when compared is empty and would read like a radio that matched.
    if (verify && outcome.failure.empty()) put_differences(obj, outcome.compared);
    return obj;
}

// The local time of day as HH:MM:SS.
std::string time_of_day() {
    // For example 45296789 ms is 45296 s: 12 hours leave 2096 s, which is 34 minutes and 56
    // seconds, so the text is "12:34:56".
    const int64_t s = platform::clock().ms_since_midnight() / 1000;
    char text[16];
    // The remainder by 24 keeps the hour within two digits: 86400 s gives "00:00:00" and not
    // "24:00:00".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(s / 3600 % 24), int(s / 60 % 60),
                  int(s % 60));
    return text;
}

// Asks for the next radio; false for q or the end of the answers.
bool next_wanted(Io& io) {
    // Asked on the error stream so that standard output keeps to the line or object for each radio
    // and the summary.
    io.err << next_radio << "\n";
    std::string answer;
    // No input stream counts as the end of the answers. A last line without a newline is still
    // read, so a "q" that ends the input is seen.
    if (!io.in || !std::getline(*io.in, answer)) return false;
    // Blanks around the answer are dropped, and so is a carriage return: "q\r" from a file with
    // CRLF line ends still stops the run.
    const auto first = answer.find_first_not_of(" \t\r");
    const auto last = answer.find_last_not_of(" \t\r");
    // A line of blanks has no first character, and substr from npos would throw, so that case is
    // turned into an empty word, which goes on to the next radio.
    const std::string word =
        first == std::string::npos ? "" : answer.substr(first, last - first + 1);
    // Just the single letter stops the run. Other words, "quit" among them, count as Enter and
    // start the next write.
    return word != "q" && word != "Q";
}

std::string counted(int n, const char* what) {
    return std::to_string(n) + " " + what;
}

// Every radio of a fleet until the operator stops: one line (or object)
// each on io.out, then the summary.
int write_fleet(const Reply& reply, const std::string& device, const Image& image, double split,
                const Wait* verify, CommandLedger& ledger) {
    Io& io = reply.io();
    int succeeded = 0, failed = 0;
    // The question comes at the end of the round, so the first radio is written without being
    // asked for and the summary counts at least one.
    for (int radio = 1;; ++radio) {
        // The label has no tag, because run_write refuses --radio together with --repeat; the
        // device is what it has to go by.
        const Outcome outcome = write_radio(io, device, image, split, verify, ledger, {"", device});
        (outcome.status == exit_ok ? succeeded : failed) += 1;
        if (reply.json()) {
            Json obj = {{"radio", radio}, {"time", time_of_day()}};
            // Merges the outcome's fields into the object that already holds the radio's number
            // and time, so a radio stays one object.
            obj.update(outcome_json(reply, outcome, verify));
            reply.send(obj);
        } else {
            // A failure is told twice, on the error stream and in the radio's line below, so the
            // line alone is enough for a log of the run.
            if (!outcome.failure.empty()) complain(io, "write") << outcome.failure << "\n";
            io.out << "radio " << radio << "  " << time_of_day() << "  ";
            if (outcome.status == exit_ok)
                io.out << (verify ? "verified" : "written");
            else
                io.out << "failed: "
                       << (outcome.failure.empty() ? joined(outcome.compared.differences)
                                                   : outcome.failure);
            // Notes are added whatever the outcome: a verified radio can have some, because they
            // do not count as differences.
            if (!outcome.compared.notes.empty())
                io.out << " (" << joined(outcome.compared.notes) << ")";
            io.out << "\n";
        }
        // Each line as the radio is done, for whoever follows the run.
        io.out.flush();
        if (!next_wanted(io)) break;
    }
    const int radios = succeeded + failed;
    if (reply.json()) {
        Json obj = reply.object();
        obj["radios"] = radios;
        // The count of successes is named after what was asked for, so a reader of the JSON finds
        // verified or written but not both.
        obj[verify ? "verified" : "written"] = succeeded;
        obj["failed"] = failed;
        reply.send(obj);
    } else {
        // Three radios of which one failed give "3 radios: 2 written, 1 failed"; without failures
        // the last part is left out.
        io.out << counted(radios, radios == 1 ? "radio" : "radios") << ": "
               << counted(succeeded, verify ? "verified" : "written");
        if (failed) io.out << ", " << counted(failed, "failed");
        io.out << "\n";
    }
    // One failed radio is enough for exit_faults, whatever its own status was.
    return failed ? exit_faults : exit_ok;
}

} // namespace

const char* const read_help_text = read_help;

int run_read(const Options& options, Io& io) {
    constexpr const char* me = "read";
    const std::string* device = options.value("--port");
    const std::string* path = options.value("-o");
    if (!device || !path) return usage_error(io, me, "give --port DEV and -o FILE.ch");
    if (!options.operands.empty()) return usage_error(io, me, "unexpected " + options.operands[0]);
    // Optional because 0.0 is a split that can be asked for and so cannot stand for one that was
    // not given.
    std::optional<double> split;
    if (const std::string* s = options.value("--split")) {
        split = parse_number(*s);
        if (!split || std::fabs(*split) > split_limit)
            return usage_error(io, me, "--split is a number of MHz from -99.9 to 99.9");
    }
    Wait wait;
    if (!parse_wait(options, wait)) return usage_error(io, me, "--wait is a number of seconds");
    std::string tag;
    if (!parse_radio_tag(options, tag)) return usage_error(io, me, bad_tag);
    Reply reply(io, me, options.has("--json"));
    reply.carry("port", *device);
    reply.carry("file", *path);
    // Asked before the port is opened, so the operator does not send a whole image for a file that
    // may not be replaced.
    if (path_exists(*path) && !options.has("--force")) {
        reply.failure(*path, "exists; give --force to replace it");
        return exit_file;
    }
    CommandLedger ledger(me, *device, tag);
    if (!ledger.open(io)) return exit_file;
    // There is no file to hash yet; the hash is filled in once the image has been written.
    ledger.set_file(*path, "");

    const PortRelease release(command_lead());
    if (std::string why = open_port(*device); !why.empty()) {
        reply.failure(why);
        return exit_transfer;
    }
    if (!ledger.begin(io, action_read)) return exit_file;
    Image image{};
    if (std::string why = receive_image(io, *device, wait, image); !why.empty()) {
        reply.failure(noted(why, "; nothing written"));
        ledger.end(io, outcome_failed, why, {}, "");
        return ledger.exit_status(exit_transfer);
    }

    // The wire carries no split; the band for its default comes from the image.
    const double stored_split = split ? *split : default_split(plan_of_image(image).hardware.band);
    // Kept before FILE.ch is written, so the image outlives a failure there and the radio need not
    // be read again.
    const std::string backup = back_up(io, me, image, stored_split, "read", {tag, *device});
    Json obj = reply.object();
    // Rounded to the tenth of a MHz: -12.34 becomes -123.4, then -123, and is given as -12.3.
    obj["split_mhz"] = std::round(stored_split * 10) / 10;
    if (backup.empty())
        obj["backup"] = nullptr;
    else
        put_text(obj, "backup", backup);
    if (const WriteResult written =
            write_data_file(path->c_str(), image, stored_split, platform::AtLink::follow);
        written.step != Written::ok) {
        const std::string why = "cannot be written" + because(written);
        if (reply.json()) {
            put_text(obj, "error", why);
            reply.send(obj);
            return exit_file;
        }
        complain(io, me) << printable(*path) << " " << why;
        if (!backup.empty()) io.err << "; the image read is kept in " << printable(backup);
        io.err << "\n";
        ledger.end(io, outcome_failed, *path + " cannot be written" + because(written), image,
                   backup);
        return exit_file;
    }
    // The hash is made from the file as it now stands on disk, and set before ledger.end closes
    // the transfer.
    ledger.set_file(*path, file_sha256(*path));
    ledger.end(io, outcome_done, "", image, backup);
    if (reply.json()) reply.send(obj);
    return ledger.exit_status(exit_ok);
}

const char* const write_help_text = write_help;

int run_write(const Options& options, Io& io) {
    constexpr const char* me = "write";
    const std::string* device = options.value("--port");
    if (!device || options.operands.size() != 1)
        return usage_error(io, me, "give --port DEV and one data file");
    Wait wait;
    if (!parse_wait(options, wait)) return usage_error(io, me, "--wait is a number of seconds");
    const bool verify = options.has("--verify");
    // A plain write does not wait for the radio to start sending, so the option would have no
    // effect there.
    if (wait.seconds && !verify) return usage_error(io, me, "--wait goes with --verify");
    std::string tag;
    if (!parse_radio_tag(options, tag)) return usage_error(io, me, bad_tag);
    // One tag on a whole fleet would mix its radios up in the ledger, where receipt finds a
    // radio's transfers by the tag.
    if (!tag.empty() && options.has("--repeat"))
        return usage_error(io, me, "--radio names one radio; --repeat writes one after another");
    const std::string& path = options.operands[0];
    Reply reply(io, me, options.has("--json"));
    reply.carry("port", *device);
    reply.carry("file", path);
    std::string why;
    const auto file = read_data_file(path, why);
    if (!file) {
        reply.failure(path, why + "; nothing sent");
        return exit_file;
    }
    // Only what the radio would take wrongly stops the write: the sum is
    // made again and no split goes out.
    std::vector<Fault> faults;
    // Faults of other kinds are dropped here: a file whose one fault is its sum leaves the list
    // empty and goes out without --force.
    for (const Fault& fault : check_data(file->bytes, file->size))
        if (fault.kind == FaultKind::image) faults.push_back(fault);
    // Handed over before the refusal below, so that a refused file's faults are already with the
    // reply when the failure is reported.
    reply.carry_json("faults", faults_json(faults));
    if (!reply.json())
        for (const Fault& fault : faults)
            complain(io, me) << printable(path) << ": " << fault.text << "\n";
    const bool faulty = !faults.empty();
    if (faulty && !options.has("--force")) {
        const std::string refused =
            "nothing sent; --force sends it as the full screen would load it";
        if (reply.json())
            reply.failure(refused);
        else
            complain(io, me) << printable(path) << ": " << refused << "\n";
        return exit_file;
    }

    Document doc;
    // The file's bytes do not go out as they stand. They are loaded into a document and an image
    // is formatted from that, which is how --force comes to send what the full screen would.
    load_data(*file, doc);
    const Image image = doc.format(path.c_str(), Settings{}.privilege);
    // Only the first eeprom_size bytes are compared, since a split after them is not part of the
    // image. A file without faults gets an empty list.
    const auto changed = faulty ? changed_fields(std::span(file->bytes).first<eeprom_size>(), image)
                                : std::vector<std::string>{};
    reply.carry_json("loading_changes", changed);
    if (faulty && !reply.json()) {
        complain(io, me) << printable(path) << ": sending it as the full screen loads it";
        // The first change opens the clause and the others follow after commas. When loading
        // changes nothing, the sentence ends at "loads it".
        for (size_t i = 0; i < changed.size(); ++i)
            io.err << (i == 0 ? ", which changes " : ", ") << changed[i];
        io.err << "\n";
    }

    const double split = doc.hardware.split;
    // The pointer is also the switch: null means no read-back. It points at a local of this
    // function, which outlives the calls below.
    const Wait* read_back = verify ? &wait : nullptr;
    // Opened after the checks on the file, so a file that is refused does not involve the ledger.
    CommandLedger ledger(me, *device, tag);
    if (!ledger.open(io)) return exit_file;
    ledger.set_file(path, sha256_hex(file->bytes.data(), file->bytes.size()));

    if (options.has("--repeat"))
        return ledger.exit_status(write_fleet(reply, *device, image, split, read_back, ledger));
    const Outcome outcome =
        write_radio(io, *device, image, split, read_back, ledger, {tag, *device});
    if (reply.json()) {
        reply.send(outcome_json(reply, outcome, verify));
        return ledger.exit_status(outcome.status);
    }
    if (!outcome.failure.empty()) complain(io, me) << outcome.failure << "\n";
    // After a failed transfer both lists are empty, and standard output stays empty as well.
    for (const Difference& d : outcome.compared.differences)
        io.out << d.text() << "\n";
    for (const std::string& line : outcome.compared.notes)
        io.out << line << "\n";
    // Said on the error stream, so standard output holds nothing but differences and notes.
    if (verify && outcome.status == exit_ok) io.err << "Verified: the radio holds the plan sent\n";
    return ledger.exit_status(outcome.status);
}

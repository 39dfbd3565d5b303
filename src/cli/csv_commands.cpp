// rq540 export-csv and import-csv: channel plans to and from other programs.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "files/chirp_csv.h"
#include "files/files.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "text/printable.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* export_help =
    "usage: rq540 export-csv FILE.ch\n"
    "       rq540 export-csv -d DIR [--force] FILE.ch...\n"
    "\n"
    "Writes the file's channels in use as CSV on standard output, with the column\n"
    "names CHIRP uses: Location (1 to 6 for CH-1 to CH-6), Frequency and Offset in\n"
    "MHz, Duplex (+ or - with the difference as Offset when transmit is within\n"
    "70 MHz of receive, otherwise split with the transmit frequency; off for an\n"
    "inhibited transmitter), Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity,\n"
    "RxDtcsCode and CrossMode for CTCSS and DCS, Mode FM, TStep in kHz from the\n"
    "channel raster and Power 5W. Name, Skip and Comment are empty.\n"
    "\n"
    "-d DIR    write each file's CSV into DIR instead, named after the file\n"
    "          (DIR/depot.csv for depot.ch); an existing CSV is kept, and\n"
    "          the file it would come from named\n"
    "--force   with -d, replace a CSV that exists from before the run\n"
    "\n"
    "Exit status: 0 written, 2 usage error, 3 a file could not be read or is too\n"
    "short to hold an image, or a CSV could not be written or exists without\n"
    "--force (the other files are still exported).\n";

constexpr const char* import_help =
    "usage: rq540 import-csv IN.csv FILE.ch [--band vhf|uhf] [--first N] [--force]\n"
    "                        [--json]\n"
    "\n"
    "Makes FILE.ch from the channels of a CSV file with CHIRP's column names\n"
    "(other columns, any column order, a byte-order mark and lines starting\n"
    "with # are fine). Rows go to the channels by their Location, as CHIRP\n"
    "numbers its memories: Locations 1 to 6 are CH-1 to CH-6, and a Location\n"
    "without a row is a channel not in use (nothing is moved up). A row at\n"
    "Location 0, where a new CHIRP file keeps its default memory, is left out\n"
    "with a note; a row past Location 6 refuses the file. --first N takes\n"
    "Locations N to N+5 instead (--first 0 for a file that counts from 0) and\n"
    "leaves every other row out with a note. A CSV without a Location column\n"
    "fills CH-1 onwards in the file's order.\n"
    "\n"
    "The hardware parameters and the default split come from FILE.ch as it is,\n"
    "or from the band's defaults with --band. Without either, the band is the\n"
    "one that every frequency of the rows taken lies in; --band is needed only\n"
    "when they do not lie in one, and the message says which rows lie where.\n"
    "A CSV whose frequencies all lie in the other band than an existing FILE.ch\n"
    "is refused unless --band says so.\n"
    "\n"
    "Every frequency must lie in the file's band and is moved to the channel\n"
    "raster as the program does. A row the radio cannot hold is refused with its\n"
    "line number: a tone not among the 38 CTCSS tones, a code not among the 104\n"
    "DCS codes, a channel that mixes CTCSS and DCS, a Location that is no whole\n"
    "number or comes twice, a seventh channel. Duplex off inhibits the\n"
    "transmitter, which then gets receive plus the default split.\n"
    "Name, Mode, TStep, Skip, Power and Comment are not read: the radio cannot\n"
    "hold them, and a note says once that the names are not kept.\n"
    "FILE.ch is written only when the whole CSV is acceptable, and an existing\n"
    "FILE.ch is replaced only with --force. IN.csv may be - for standard input,\n"
    "or a pipe; one larger than 64 KiB is refused.\n"
    "\n"
    "--band vhf|uhf  start from the band's default hardware parameters\n"
    "--first N       Locations N to N+5 are CH-1 to CH-6 (N from 0)\n"
    "--force         replace FILE.ch when it exists\n"
    "--json          one JSON object on standard output instead, with the notes\n"
    "                and the refusals, each with its line (see rq540(1))\n"
    "\n"
    "Exit status: 0 written, 1 the CSV was refused (a band it does not tell\n"
    "included), 2 usage error, 3 a file could not be read or written (IN.csv a\n"
    "directory or a device, or too large), or FILE.ch exists without --force.\n";

// Each note as {"line": N, "text": ...}; the line is null for a note about
// the whole file.
Json notes_json(const std::vector<CsvNote>& notes) {
    // Built as an explicit array so that an empty list comes out as [] and not as null.
    Json list = Json::array();
    for (const CsvNote& note : notes) {
        Json obj = {{"line", note.line > 0 ? Json(note.line) : Json(nullptr)}};
        put_text(obj, "text", note.text);
        list.push_back(std::move(obj));
    }
    return list;
}

// export-csv -d: each file's CSV into `dir`. A name two files would both
// take is refused for the second, --force or not.
int export_into(Io& io, const std::string& dir, const std::vector<std::string>& paths, bool force) {
    constexpr const char* me = "export-csv";
    std::error_code error;
    // The error_code form does not throw. A name that cannot be looked up counts as no directory,
    // and path_exists then only chooses the wording.
    if (!std::filesystem::is_directory(dir, error)) {
        complain(io, me) << printable(dir)
                         << (path_exists(dir) ? " is not a directory\n"
                                              : " does not exist: make it first\n");
        return exit_file;
    }
    // The status moves only from exit_ok to exit_file and is never set back, so one failed file
    // decides the exit status while the loop goes on to the others.
    int status = exit_ok;
    // CSV paths this run has written, compared as text. They are kept apart from the check on disk
    // because --force must not let one input overwrite another's result.
    std::set<std::string> written;
    for (const std::string& path : paths) {
        // Only the last component of the input path is used, and only its last extension is
        // replaced: plans/depot.old.ch gives DIR/depot.old.csv. So a/depot.ch and b/depot.ch both
        // lead to DIR/depot.csv, the clash that `written` catches.
        const std::string csv = (std::filesystem::path(dir) /
                                 std::filesystem::path(path).filename().replace_extension(".csv"))
                                    .string();
        const auto refuse = [&](const std::string& why) {
            complain(io, me) << printable(path) << ": " << why << "\n";
            status = exit_file;
        };
        std::string why;
        Document doc;
        // The reasons from load_data_file are predicates such as "does not exist", so they follow
        // the path after a space. Those given to `refuse` are clauses of their own and follow a
        // colon.
        if (!load_data_file(path, doc, why)) {
            complain(io, me) << printable(path) << " " << why << "\n";
            status = exit_file;
        } else if (written.count(csv)) {
            refuse(printable(csv) + " was written from another file of this run");
        } else if (!force && path_exists(csv)) {
            refuse(printable(csv) + " exists; give --force to replace it");
        } else {
            const std::string text = export_csv(doc.globals, doc.hardware);
            const WriteResult result = write_whole_file(
                csv.c_str(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
            // Only a successful write claims the name. After a failed one, a later file of the
            // same name is not told that another file of the run wrote it.
            if (result.ok())
                written.insert(csv);
            else
                refuse(printable(csv) + " cannot be written" + because(result));
        }
    }
    return status;
}

// The CSV's reasons, each with its line, and that nothing was written;
// with --json one object with the reasons and the notes so far.
int refuse_csv(const Reply& reply, const std::string& csv_path, const std::vector<CsvNote>& refused,
               const std::vector<CsvNote>& notes) {
    // With --json the refusals and the notes share one object. The text form below prints the
    // refusals alone and leaves `notes` unsaid.
    if (reply.json()) {
        Json obj = reply.object();
        obj["written"] = false;
        obj["refused"] = notes_json(refused);
        obj["notes"] = notes_json(notes);
        put_text(obj, "error", "nothing written");
        reply.send(obj);
        return exit_faults;
    }
    Io& io = reply.io();
    for (const CsvNote& note : refused) {
        io.err << printable(csv_path) << ":";
        if (note.line > 0) io.err << note.line << ":";
        io.err << " " << printable(note.text) << "\n";
    }
    complain(io, "import-csv") << "nothing written\n";
    return exit_faults;
}

// "vhf" or "uhf", as --band takes it.
std::string lower_band(int band) {
    // Any value but 0 reads as uhf, so a caller must have ruled out -1, the value for no band,
    // beforehand.
    return band == 0 ? "vhf" : "uhf";
}

// --first: a Location from 0, with room for the five after it.
std::optional<int> first_location(const std::string& text) {
    // Left unset because from_chars stores a value only when it succeeds. The condition below
    // tests `failed` first, and its short circuit keeps `n` from being read unset.
    int n;
    const auto [stop, failed] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "3x" stops early, "" and " 3" fail to parse, and "-1"
    // parses but is below 0. The upper bound keeps the sum of N and the channel count within int;
    // with six channels and a 32-bit int the largest N taken is 2147483641.
    if (failed != std::errc() || stop != text.data() + text.size() || n < 0 ||
        n > std::numeric_limits<int>::max() - channel_count)
        return std::nullopt;
    return n;
}

} // namespace

const char* const export_csv_help_text = export_help;

int run_export_csv(const Options& options, Io& io) {
    const std::string* dir = options.value("-d");
    // With -d the operands may be many and the results go to files. Without it there is exactly
    // one operand and the CSV goes to standard output.
    if (dir) {
        if (options.operands.empty()) return usage_error(io, "export-csv", "no data file given");
        return export_into(io, *dir, options.operands, options.has("--force"));
    }
    // Standard output has no earlier CSV to replace, so --force alone is a usage error and is not
    // silently ignored.
    if (options.has("--force")) return usage_error(io, "export-csv", "--force goes with -d");
    if (options.operands.size() != 1)
        return usage_error(io, "export-csv", "give one data file, or -d DIR and data files");

    const std::string& path = options.operands[0];
    std::string why;
    Document doc;
    // Loaded in full before anything is written, so a failure leaves standard output empty.
    if (!load_data_file(path, doc, why)) {
        complain(io, "export-csv") << printable(path) << " " << why << "\n";
        return exit_file;
    }
    io.out << export_csv(doc.globals, doc.hardware);
    return exit_ok;
}

const char* const import_csv_help_text = import_help;

int run_import_csv(const Options& options, Io& io) {
    constexpr const char* me = "import-csv";
    if (options.operands.size() != 2) return usage_error(io, me, "give IN.csv and FILE.ch");
    const std::string& csv_path = options.operands[0];
    const std::string& path = options.operands[1];

    // -1 stands for "not given". 0 and 1 are the values hardware.band takes and the indexes into
    // freq_opt.
    int band = -1;
    if (const std::string* b = options.value("--band")) {
        if (*b == "vhf" || *b == "VHF")
            band = 0;
        else if (*b == "uhf" || *b == "UHF")
            band = 1;
        else
            return usage_error(io, me, "--band is vhf or uhf, not " + *b);
    }
    Reply reply(io, me, options.has("--json"));
    reply.carry("csv", csv_path);
    reply.carry("file", path);
    // Empty means that --first was not given, which differs from --first 0. place_csv_rows gets
    // the optional as it is.
    std::optional<int> first;
    if (const std::string* f = options.value("--first")) {
        first = first_location(*f);
        if (!first) return usage_error(io, me, "--first is a whole number from 0, not " + *f);
    }
    // Checked before the CSV is read, so a refusal here consumes nothing from standard input or a
    // pipe. `there` is used again below to decide where the hardware parameters come from.
    const bool there = path_exists(path);
    if (there && !options.has("--force")) {
        reply.failure(path, "exists; give --force to replace it");
        return exit_file;
    }
    Document doc;
    // --band comes before an existing FILE.ch: with it the old file is not loaded at all, so it
    // need not even be a readable data file. With neither a band nor a file, `doc` keeps its
    // initial values until the rows have told the band.
    if (band >= 0) {
        doc.hardware.band = int16_t(band);
        doc.hardware.set_defaults(band);
    } else if (there) {
        std::string why;
        if (!load_data_file(path, doc, why)) {
            reply.failure(path, why);
            return exit_file;
        }
    }

    std::string text;
    constexpr const char* too_large =
        "is larger than 64 KiB, more than a CSV of six channels holds";
    const platform::Input read = platform::read_input(csv_path.c_str(), csv_limit, text);
    // A null pointer means the input was read. Otherwise the text names the cause, with
    // `too_large` as the wording for an input over the limit.
    if (const char* why = why_unread(read, too_large)) {
        const std::string unread = std::string(why) + "; nothing written";
        // The text form names the input itself, since "-" would mean little in a message. The
        // object already carries the CSV's path.
        if (reply.json())
            reply.failure(unread);
        else
            complain(io, me) << (csv_path == "-" ? "standard input" : printable(csv_path)) << " "
                             << unread << "\n";
        return exit_file;
    }

    const CsvRows rows = place_csv_rows(text, first);
    // Without --band the rows tell the band, or must not contradict the file's.
    if (band < 0) {
        const CsvBand found = csv_band(rows);
        // A copy, so that the complaint about the band joins the refusals already found for single
        // rows and one run reports them together.
        std::vector<CsvNote> refused = rows.refused;
        // With no file and no single band there are no hardware parameters to start from, so the
        // import stops here. The rows left out are not reported in this case.
        if (!there && found.band < 0) {
            refused.push_back({0, found.why + "; give --band vhf or --band uhf"});
            return refuse_csv(reply, csv_path, refused, {});
        }
        // Only a clear contradiction is refused here. When the rows lie in no single band and
        // FILE.ch exists, the import goes on with the file's band.
        if (there && found.band >= 0 && found.band != doc.hardware.band) {
            const std::string other = lower_band(found.band);
            refused.push_back({0, "every frequency lies in the " +
                                      std::string(freq_opt[size_t(found.band)]) + " band, but " +
                                      path + " is " + freq_opt[size_t(doc.hardware.band & 1)] +
                                      "; give --band " + other + " to start from its defaults"});
            return refuse_csv(reply, csv_path, refused, {});
        }
        // From here on doc.hardware is settled on every path, as import_csv needs: it takes the
        // rows together with these parameters.
        if (!there) {
            doc.hardware.band = int16_t(found.band);
            doc.hardware.set_defaults(found.band);
        }
    }

    const Imported imported = import_csv(rows, doc.hardware);
    // Every note the import gives, in the order they are said.
    std::vector<CsvNote> notes = rows.left_out;
    // Collected before the refusals are looked at, so that refuse_csv can put the notes into its
    // object as well.
    notes.insert(notes.end(), imported.changed.begin(), imported.changed.end());
    if (rows.names) notes.push_back({0, "the names are not kept: the radio holds none"});
    if (!imported.refused.empty()) return refuse_csv(reply, csv_path, imported.refused, notes);
    // Said before the file is written, so in the text form they appear even when the write then
    // fails. With --json they go into the final object instead.
    if (!reply.json())
        for (const CsvNote& note : notes) {
            io.err << printable(csv_path) << ":";
            if (note.line > 0) io.err << note.line << ":";
            io.err << " " << printable(note.text) << "\n";
        }

    // Only the channels are replaced. Whatever else `doc` got from FILE.ch or from the defaults
    // goes into the image unchanged.
    doc.globals.chan = imported.chan;
    // The privilege byte comes from default-made settings and not from the file being replaced.
    const Image image = doc.format(path.c_str(), Settings{}.privilege);
    // The split is handed over beside the image because the 70-byte image has no place for it.
    if (const WriteResult written =
            write_data_file(path.c_str(), image, doc.hardware.split, platform::AtLink::follow);
        written.step != Written::ok) {
        reply.failure(path, "cannot be written" + because(written));
        return exit_file;
    }
    // In the text form a success prints nothing beyond the notes already given.
    if (reply.json()) {
        Json obj = reply.object();
        obj["written"] = true;
        obj["notes"] = notes_json(notes);
        reply.send(obj);
    }
    return exit_ok;
}

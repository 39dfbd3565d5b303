// rq540 export-csv and import-csv: channel plans to and from other programs.
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/options.h"
#include "files/chirp_csv.h"
#include "files/files.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "platform/printable.h"

namespace {

constexpr const char* export_help =
    "usage: rq540 export-csv FILE.ch\n"
    "\n"
    "Writes the file's channels in use as CSV on standard output, with the column\n"
    "names CHIRP uses: Location (1 to 6 for CH-1 to CH-6), Frequency and Offset in\n"
    "MHz, Duplex (+ or - with the difference as Offset when transmit is within\n"
    "70 MHz of receive, otherwise split with the transmit frequency; off for an\n"
    "inhibited transmitter), Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity,\n"
    "RxDtcsCode and CrossMode for CTCSS and DCS, Mode FM, TStep in kHz from the\n"
    "channel raster and Power 5W. Name, Skip and Comment are empty.\n"
    "\n"
    "Exit status: 0 written, 2 usage error, 3 the file could not be read or is too\n"
    "short to hold an image.\n";

constexpr const char* import_help =
    "usage: rq540 import-csv IN.csv FILE.ch [--band vhf|uhf] [--force]\n"
    "\n"
    "Makes FILE.ch from the channels of a CSV file with CHIRP's column names\n"
    "(other columns, any column order, a byte-order mark and lines starting\n"
    "with # are fine). The hardware parameters and the default split come from\n"
    "FILE.ch as it is, or from the band's defaults with --band. Rows go to the\n"
    "channels their Location names when every Location is a different number\n"
    "from 1 to 6, otherwise to CH-1 onwards in the file's order.\n"
    "\n"
    "Every frequency must lie in the file's band and is moved to the channel\n"
    "raster as the program does. A row the radio cannot hold is refused with its\n"
    "line number: a tone not among the 38 CTCSS tones, a code not among the 104\n"
    "DCS codes, a channel that mixes CTCSS and DCS, a seventh channel. Duplex off\n"
    "inhibits the transmitter, which then gets receive plus the default split.\n"
    "Name, Mode, TStep, Skip, Power and Comment are not read: the radio cannot\n"
    "hold them.\n"
    "FILE.ch is written only when the whole CSV is acceptable, and an existing\n"
    "FILE.ch is replaced only with --force. IN.csv may be - for standard input,\n"
    "or a pipe; one larger than 64 KiB is refused.\n"
    "\n"
    "--band vhf|uhf  start from the band's default hardware parameters\n"
    "--force         replace FILE.ch when it exists\n"
    "\n"
    "Exit status: 0 written, 1 the CSV was refused, 2 usage error, 3 a file could\n"
    "not be read or written (IN.csv a directory or a device, or too large), or\n"
    "FILE.ch exists without --force.\n";

// A CSV for six channels is far smaller; a larger input is no channel list.
constexpr size_t csv_limit = 64 * 1024;

// Why the CSV could not be taken, or nullptr when it was read.
const char* csv_unread(platform::Input read) {
    switch (read) {
    case platform::Input::ok:
        return nullptr;
    case platform::Input::missing:
        return "does not exist";
    case platform::Input::not_file_or_pipe:
        return "is neither a file nor a pipe";
    case platform::Input::too_large:
        return "is larger than 64 KiB, more than a CSV of six channels holds";
    case platform::Input::failed:
        break;
    }
    return "cannot be read";
}

} // namespace

int run_export_csv(std::span<const std::string> args, Io& io) {
    std::string error;
    const auto options = parse_options(args, {}, {}, error);
    if (!options) return usage_error(io, "export-csv", error);
    if (options->help) {
        io.out << export_help;
        return exit_ok;
    }
    if (options->operands.size() != 1) return usage_error(io, "export-csv", "give one data file");

    const std::string& path = options->operands[0];
    std::string why;
    Document doc;
    if (!load_data_file(path, doc, why)) {
        complain(io, "export-csv") << platform::printable(path) << " " << why << "\n";
        return exit_file;
    }
    io.out << export_csv(doc.globals, doc.hardware);
    return exit_ok;
}

int run_import_csv(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "import-csv";
    std::string error;
    const auto options = parse_options(args, {"--band"}, {"--force"}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << import_help;
        return exit_ok;
    }
    if (options->operands.size() != 2) return usage_error(io, me, "give IN.csv and FILE.ch");
    const std::string& csv_path = options->operands[0];
    const std::string& path = options->operands[1];

    int band = -1;
    if (const std::string* b = options->value("--band")) {
        if (*b == "vhf" || *b == "VHF")
            band = 0;
        else if (*b == "uhf" || *b == "UHF")
            band = 1;
        else
            return usage_error(io, me, "--band is vhf or uhf, not " + *b);
    }
    const bool there = path_exists(path);
    if (there && !options->has("--force")) {
        complain(io, me) << platform::printable(path) << " exists; give --force to replace it\n";
        return exit_file;
    }
    Document doc;
    if (band < 0) {
        if (!there) {
            complain(io, me) << platform::printable(path)
                             << " does not exist to give the hardware parameters; give --band vhf "
                                "or --band uhf\n";
            return exit_file;
        }
        std::string why;
        if (!load_data_file(path, doc, why)) {
            complain(io, me) << platform::printable(path) << " " << why << "\n";
            return exit_file;
        }
    } else {
        doc.hardware.band = int16_t(band);
        doc.hardware.set_defaults(band);
    }

    std::string text;
    if (const char* why = csv_unread(platform::read_input(csv_path.c_str(), csv_limit, text))) {
        complain(io, me) << (csv_path == "-" ? "standard input" : platform::printable(csv_path))
                         << " " << why << "; nothing written\n";
        return exit_file;
    }

    const Imported imported = import_csv(text, doc.hardware);
    if (!imported.refused.empty()) {
        for (const CsvNote& note : imported.refused) {
            io.err << platform::printable(csv_path) << ":";
            if (note.line > 0) io.err << note.line << ":";
            io.err << " " << platform::printable(note.text) << "\n";
        }
        complain(io, me) << "nothing written\n";
        return exit_faults;
    }
    for (const CsvNote& note : imported.changed)
        io.err << platform::printable(csv_path) << ":" << note.line << ": "
               << platform::printable(note.text) << "\n";

    doc.globals.chan = imported.chan;
    const Image image = doc.format(path.c_str(), Settings{}.privilege);
    if (const WriteResult written = write_data_file(path.c_str(), image, doc.hardware.split);
        written.step != Written::ok) {
        complain(io, me) << platform::printable(path) << " cannot be written" << because(written)
                         << "\n";
        return exit_file;
    }
    return exit_ok;
}

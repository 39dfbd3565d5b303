// rq540 show: the print-out of a data file, on standard output.
#include "cli/check.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/options.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "platform/printable.h"
#include "print/report.h"

namespace {

constexpr const char* help_text =
    "usage: rq540 show FILE.ch\n"
    "\n"
    "Writes the file's hardware parameters and six channels in the layout of the\n"
    "print-out. The rule under the column heads is drawn in Unicode line\n"
    "characters, and the printer's page eject is left out. A channel whose\n"
    "transmitter is inhibited shows its transmit frequency as dashes, as the\n"
    "channel list does, followed by \"(transmit inhibited)\".\n"
    "\n"
    "A file with faults is shown as the full screen would load it, after\n"
    "the faults that check finds are named on standard error.\n"
    "\n"
    "Exit status: 0 shown, 2 usage error, 3 the file could not be read or is\n"
    "not a data file (78 bytes, or 70 for an image without its split).\n";

} // namespace

// Faults are named on io.err first and do not stop the print-out, so the report alone reaches
// io.out and the status is still exit_ok.
int run_show(std::span<const std::string> args, Io& io) {
    std::string error;
    // Both lists are empty: the command takes no option of its own besides help.
    const auto options = parse_options(args, {}, {}, error);
    if (!options) return usage_error(io, "show", error);
    if (options->help) {
        io.out << help_text;
        return exit_ok;
    }
    if (options->operands.size() != 1) return usage_error(io, "show", "give one data file");

    const std::string& path = options->operands[0];
    std::string why;
    const auto file = read_data_file(path, why);
    if (!file) {
        complain(io, "show") << platform::printable(path) << " " << why << "\n";
        return exit_file;
    }
    // A file without its split is an ordinary input here, so that one is not named. The other
    // kinds are.
    for (const Fault& fault : check_data(file->bytes, file->size))
        if (fault.kind != FaultKind::no_split)
            complain(io, "show") << platform::printable(path) << ": " << fault.text << "\n";
    Document doc;
    // The report is made from the loaded document, so it shows the values after loading, which for
    // a faulty file can differ from its bytes.
    load_data(*file, doc);
    // write_report hands over its text in pieces, and the callback passes each one on to io.out.
    write_report([&io](const std::string& piece) { io.out << piece; }, platform::printable(path),
                 doc.hardware, doc.globals, ReportForm::terminal, Inhibited::marked);
    return exit_ok;
}

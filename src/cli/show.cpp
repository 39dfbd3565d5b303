// rq540 show: the print-out of data files, on standard output.
#include "cli/check.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/findings_json.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "print/report.h"
#include "text/printable.h"

namespace {

constexpr const char* help_text =
    "usage: rq540 show [--json] FILE.ch...\n"
    "\n"
    "Writes each file's hardware parameters and six channels in the layout of\n"
    "the print-out, one file after another. The rule under the column heads is\n"
    "drawn in Unicode line characters, and the printer's page eject is left out.\n"
    "A channel whose transmitter is inhibited shows its transmit frequency as\n"
    "dashes, as the channel list does, followed by \"(transmit inhibited)\".\n"
    "\n"
    "A file with faults is shown as the full screen would load it, after\n"
    "the faults that check finds are named on standard error.\n"
    "\n"
    "--json   one JSON object a file instead, with its faults, hardware\n"
    "         parameters and channels (see rq540(1))\n"
    "\n"
    "Exit status: 0 shown, 2 usage error, 3 a file could not be read or is\n"
    "not a data file (78 bytes, or 70 for an image without its split); the\n"
    "files after it are still shown.\n";

// Shows one file; false when it could not be read.
bool show_file(const Reply& reply, const std::string& path) {
    Io& io = reply.io();
    std::string why;
    // A failed read leaves the optional empty and its reason in why, which goes out through reply.
    // The false then lets run_show set the exit status and go on to the next file.
    const auto file = read_data_file(path, why);
    if (!file) {
        reply.failure(path, why);
        return false;
    }
    std::vector<Fault> faults;
    // A file of 70 bytes without its split is accepted input, so that finding is dropped here and
    // reaches neither the JSON nor standard error.
    for (const Fault& fault : check_data(file->bytes, file->size))
        if (fault.kind != FaultKind::no_split) faults.push_back(fault);
    Document doc;
    load_data(*file, doc);
    // The JSON branch returns before the complaints below, so the faults travel inside the object
    // and are not repeated on standard error.
    if (reply.json()) {
        Json obj = reply.object();
        put_text(obj, "file", path);
        obj["faults"] = faults_json(faults);
        obj["hardware"] = hardware_json(doc.hardware);
        obj["channels"] = channels_json(doc.globals.chan);
        reply.send(obj);
        return true;
    }
    // Faults do not stop the print-out. They go to standard error ahead of it, so redirected
    // output holds the report alone.
    for (const Fault& fault : faults)
        complain(io, "show") << printable(path) << ": " << fault.text << "\n";
    write_report([&io](const std::string& piece) { io.out << piece; }, printable(path),
                 doc.hardware, doc.globals, ReportForm::terminal, Inhibited::marked);
    return true;
}

} // namespace

const char* const show_help_text = help_text;

// Shows each operand in turn and keeps going after a failure. With three files of which the second
// cannot be read, the first and third are still shown and the status is exit_file, since no later
// success resets it.
int run_show(const Options& options, Io& io) {
    if (options.operands.empty()) return usage_error(io, "show", "no data file given");

    const Reply reply(io, "show", options.has("--json"));
    int status = exit_ok;
    for (const std::string& path : options.operands)
        if (!show_file(reply, path)) status = exit_file;
    return status;
}

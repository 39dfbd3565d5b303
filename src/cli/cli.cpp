#include "cli/cli.h"

#include "cli/commands.h"
#include "files/wire_recording.h"
#include "text/printable.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

constexpr const char* help_text =
    "usage: rq540 COMMAND [ARGUMENTS]\n"
    "\n"
    "The RQ-540's data files and the radio itself from the command line, without\n"
    "the full screen of tavo.\n"
    "\n"
    "  show FILE.ch...                   the print-out of data files\n"
    "  check FILE.ch...                  what is wrong with data files\n"
    "  diff A.ch B.ch                    what differs between two plans\n"
    "       --port DEV B.ch              (or between the radio and a plan)\n"
    "       --against PLAN.ch FILE.ch... (or between each file and one plan)\n"
    "  export-csv FILE.ch                the channels as CSV (CHIRP's columns)\n"
    "             -d DIR FILE.ch...      (one CSV a file, into DIR)\n"
    "  import-csv IN.csv FILE.ch         a data file from CSV channels\n"
    "  read --port DEV -o FILE.ch        read the radio into a data file\n"
    "  write --port DEV FILE.ch          write a data file into the radio\n"
    "        [--verify] [--repeat]       (read it back; one radio after another)\n"
    "  probe --port DEV [--loopback]     whether the port and the lead would serve\n"
    "  log [--check]                     the transfers the ledger holds\n"
    "  receipt TAG                       the change report of one radio\n"
    "  doctor [--port DEV] [--root DIR]  every serial device and what stops a transfer\n"
    "  wire FILE.wire                    a transfer's record of the line, as a table\n"
    "  fleet PLAN.ch --roster R.csv      a roster of radios over several leads at\n"
    "        --port DEV [--port DEV...]  once, each read, written and read back\n"
    "\n"
    "With --json, show, check, diff, import-csv, read, write, probe, log,\n"
    "receipt, doctor and wire write JSON on standard output instead of\n"
    "sentences, with the same exit status.\n"
    "rq540 COMMAND --help tells more about each command; rq540 --version gives\n"
    "the version.\n"
    "\n"
    "Exit status:\n"
    "  0  success (check: every file is sound; diff: the same plan)\n"
    "  1  check found a fault, diff or write --verify a difference, a radio of\n"
    "     write --repeat failed, import-csv refused the CSV, or log --check\n"
    "     found a record that does not fit\n"
    "  2  usage error\n"
    "  3  a file could not be read or written, or exists without --force, or\n"
    "     the ledger could not be written or read\n"
    "  4  a transfer failed: the port, the lead or the radio; probe or doctor\n"
    "     found no port that would serve one\n";

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string> args, Io& io);
};

constexpr std::array<Command, 13> commands = {{
    {"show", run_show},
    {"check", run_check},
    {"diff", run_diff},
    {"export-csv", run_export_csv},
    {"import-csv", run_import_csv},
    {"read", run_read},
    {"write", run_write},
    {"probe", run_probe},
    {"log", run_log},
    {"receipt", run_receipt},
    {"doctor", run_doctor},
    {"wire", run_wire},
    {"fleet", run_fleet},
}};

} // namespace

std::ostream& complain(Io& io, std::string_view command) {
    return io.err << "rq540 " << command << ": ";
}

const char* why_unread(platform::Input read, const char* too_large) {
    switch (read) {
    case platform::Input::ok:
        return nullptr;
    case platform::Input::missing:
        return "does not exist";
    case platform::Input::not_file_or_pipe:
        return "is neither a file nor a pipe";
    case platform::Input::too_large:
        return too_large;
    case platform::Input::failed:
        break;
    }
    return "cannot be read";
}

int usage_error(Io& io, std::string_view command, const std::string& message) {
    complain(io, command) << printable(message) << "\n";
    io.err << "Try 'rq540 " << command << " --help'.\n";
    return exit_usage;
}

int rq540(std::span<const std::string> args, Io& io) {
    if (args.empty()) {
        io.err << help_text;
        return exit_usage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        io.out << help_text;
        return exit_ok;
    }
    if (args[0] == "--version") {
        io.out << "rq540 " << TAVO_VERSION << "\n";
        return exit_ok;
    }
    for (const Command& c : commands) {
        if (args[0] != c.name) continue;
        // The transfers keep a record of the line; probe and doctor only look.
        std::optional<WireRecording> wire;
        if (c.name == "read" || c.name == "write" || c.name == "diff")
            wire.emplace([&](const std::string& why) {
                complain(io, c.name) << "RECORD NOT SAVED: " << printable(why) << "\n";
            });
        return c.run(args.subspan(1), io);
    }
    io.err << "rq540: unknown command " << printable(args[0])
           << "\nTry 'rq540 --help'.\n";
    return exit_usage;
}

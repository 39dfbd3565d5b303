// rq540 fleet: the radios of a roster programmed over several leads at once,
// each read before it is written and read back after, in one loop that
// waits on every lead and the operator's answers together.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/fleet_run.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "cli/roster.h"
#include "cli/transfer_steps.h"
#include "ledger/record.h"
#include "link/port.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "text/printable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* me = "fleet";

constexpr const char* fleet_help =
    "usage: rq540 fleet PLAN.ch --roster ROSTER.csv --port DEV [--port DEV ...]\n"
    "                   [--wait S] [--ask-tag] [--again TAG] [--json]\n"
    "       rq540 fleet PLAN.ch --roster ROSTER.csv --status\n"
    "\n"
    "Programs the radios of a roster, a CSV file with a row a radio: column tag\n"
    "(required, unique), any field of the plan in diff's names (CH-3 RX FREQ,\n"
    "CH-5 ENCODER DCS, REF OSC ...) for that radio's own value, and plan for\n"
    "another data file (relative to the roster's directory). Each --port is a\n"
    "lane, numbered from 1; on every lane at once: the radio sends (its image is\n"
    "kept as a backup), it is named by the next tag to do, put into receiving\n"
    "mode and confirmed, written, and read back and compared.\n"
    "\n"
    "The operator's answers, a line each on standard input:\n"
    "  N          lane N's radio is in receiving mode (Enter alone: one lane)\n"
    "  s N        skip the radio on lane N\n"
    "  r N        try the radio on lane N again under the same tag\n"
    "  t N TAG    the tag of the radio on lane N (--ask-tag; TAG alone when one\n"
    "             lane waits for one)\n"
    "  q          stop once the radios on the lanes are finished\n"
    "\n"
    "--wait S     give up on a read-back that has not begun within S seconds\n"
    "--ask-tag    the operator types or scans each radio's tag\n"
    "--again TAG  do TAG once more although the ledger has it done\n"
    "--status     done, failed and left tags, without touching a port\n"
    "--json       one JSON object an event on standard output\n"
    "\n"
    "Exit status: 0 every tag is done, 1 a radio failed or tags are left, 2 usage\n"
    "error, 3 the roster or a plan was refused, 4 every lane failed.\n";

} // namespace

const char* const fleet_help_text = fleet_help;

// Checks the command line first, then the roster, then the ledger, and only then calls go, which
// sets up the ports. A mistake in any of the three therefore ends the command before a radio is
// involved. With --status the command ends at the report made from the ledger.
int run_fleet(const Options& options, Io& io) {
    // Each --port is a lane, in the order given.
    const std::vector<std::string> ports = options.all("--port");
    if (options.operands.size() != 1) return usage_error(io, me, "give one PLAN.ch");
    const std::string* roster_path = options.value("--roster");
    if (!roster_path) return usage_error(io, me, "give --roster ROSTER.csv");
    const bool status_only = options.has("--status");
    // The two modes exclude each other: a status report uses no lane, and a run needs at least
    // one.
    if (status_only && !ports.empty()) return usage_error(io, me, "--status takes no --port");
    if (!status_only && ports.empty()) return usage_error(io, me, "give --port DEV for each lane");
    // Lane n works on serial port number n - 1, so the number of ports the platform offers is also
    // the limit for lanes.
    if (int(ports.size()) > platform::serial_ports)
        return usage_error(io, me, "at most " + std::to_string(platform::serial_ports) + " lanes");
    // Compares each name with those before it, as they were typed. With three ports the pairs are
    // (1,0), (2,0) and (2,1). Two lanes on one device would mix their transfers.
    for (size_t i = 0; i < ports.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (ports[i] == ports[j])
                return usage_error(io, me, printable(ports[i]) + " is given twice");
    Wait wait;
    // Has to be known before the run is made, since the lanes derive the deadline of their
    // read-backs from it.
    if (!parse_wait(options, wait)) return usage_error(io, me, "--wait is a number of seconds");
    std::optional<std::string> again;
    if (const std::string* a = options.value("--again")) {
        // Only the form of the tag can be checked at this point; whether it names a radio of the
        // roster is asked further down, once the roster is read.
        if (!valid_tag(*a)) return usage_error(io, me, "--again takes a tag");
        again = *a;
    }

    Reply reply(io, me, options.has("--json"));
    const Roster roster = read_roster(*roster_path, options.operands[0]);
    if (!roster.faults.empty()) {
        // The whole list of faults is reported before the command gives up, so that the roster can
        // be corrected in one go.
        for (const RosterFault& f : roster.faults) {
            if (reply.json()) {
                Json obj = reply.object();
                obj["event"] = "refused";
                // A fault that belongs to no line carries 0 or less there and is sent as null.
                obj["line"] = f.line > 0 ? Json(f.line) : Json(nullptr);
                put_text(obj, "column", f.column);
                put_text(obj, "error", f.why);
                reply.send(obj);
            } else {
                complain(io, me) << printable(*roster_path) << " " << f.text() << "\n";
            }
        }
        // Said once after the list, for people; a program reading the JSON learns the same from
        // the "refused" events and the exit status.
        if (!reply.json()) complain(io, me) << "the roster is refused; nothing was sent\n";
        return exit_file;
    }
    if (again && !roster.find(*again))
        return usage_error(io, me, *again + " is not a tag of the roster");

    FleetRun run(reply, roster, ports, wait, options.has("--ask-tag"));
    // Comes before status and go because both rely on what the ledger says is done. With
    // status_only the ledger is read and not opened for writing.
    if (!run.open_records(again, status_only)) return exit_file;
    if (status_only) return run.status();
    return run.go();
}

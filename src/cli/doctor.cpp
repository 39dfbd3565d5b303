// rq540 doctor: every serial device of the machine, what is behind it, who
// may open it and who holds it, and the machine's known spoilers of a
// transfer, each with the command that mends it. Judged from the machine's
// tree alone; only --port opens a device, for probe's checks.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "cli/serial_survey.h"
#include "platform/root_tree.h"
#include "text/printable.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

constexpr const char* help_text =
    "usage: rq540 doctor [--port DEV [--loopback]] [--root DIR] [--json]\n"
    "\n"
    "Lists every serial device of the machine (/dev/ttyUSB*, /dev/ttyACM*, the\n"
    "/dev/ttyS* with a UART behind them, and their /dev/serial/by-id names) and\n"
    "for each: the USB adapter behind it (ids, maker, product, driver, chip),\n"
    "its owner, group and mode, whether this user may open it and why not, and\n"
    "who has it open or locked. Then the machine's known spoilers, each with the\n"
    "command that mends it: a user outside the device's group or not yet in it\n"
    "in this login, brltty's udev rules claiming the adapter, ModemManager\n"
    "probing it, a clone chip the driver refused. No device is opened.\n"
    "\n"
    "--port DEV   the same for one device, then probe's checks on it (this\n"
    "             opens it)\n"
    "--loopback   with --port: also probe's loopback test\n"
    "--root DIR   read the machine's sys, proc, dev, run, etc and udev rules\n"
    "             under DIR instead of / (for tests, and for looking at another\n"
    "             system's image)\n"
    "--json       one JSON object on one line instead of the text\n"
    "\n"
    "Exit status: 0 at least one device (or DEV) would serve a transfer, 2 usage\n"
    "error, 3 the root cannot be read, 4 none would.\n";

std::string shown(const std::string& text) {
    return printable(text);
}

std::string mode_text(const platform::TreeEntry& node) {
    // Walks the nine permission bits from the owner's read bit down, and (8 - bit) % 3 picks the
    // letter: bits 8, 7 and 6 give r, w and x, then bit 5 starts again at r. A character device
    // with mode 0660 becomes "crw-rw----". Bits above the ninth are not shown, and a node of any
    // other kind starts with "-".
    std::string text = node.kind == platform::TreeEntry::char_device ? "c" : "-";
    static constexpr char letters[] = "rwx";
    for (int bit = 8; bit >= 0; --bit)
        text += (node.mode >> bit) & 1 ? letters[(8 - bit) % 3] : '-';
    return text;
}

std::string holder_text(const Holder& h) {
    // A process whose name is not known is described as another user's, and its pid is still
    // given.
    const std::string who = h.name.empty() ? "a process of another user" : shown(h.name);
    const std::string pid = " (pid " + std::to_string(h.pid) + ")";
    switch (h.how) {
    case Holder::open:
        return "open in " + who + pid;
    case Holder::flock:
        return "locked (flock) by " + who + pid;
    case Holder::lock_file:
        // Leaves the switch for the return below it, so that the function ends in a return
        // whatever the value of `how`.
        break;
    }
    return "lock file of " + who + pid;
}

void write_problems(Io& io, const std::vector<Spoiler>& spoilers, const char* indent) {
    for (const Spoiler& s : spoilers)
        io.out << indent << "problem: " << shown(s.what) << "\n"
               << indent << "  mend: " << shown(s.mend) << "\n";
}

void write_device(Io& io, const SerialDevice& d) {
    io.out << shown(d.path) << "\n";
    for (const std::string& id : d.by_id)
        io.out << "  by-id: " << shown(id) << "\n";
    // The parts that were not found are left out of the text, whereas device_json gives null for a
    // missing adapter.
    if (d.adapter) {
        const UsbAdapter& a = *d.adapter;
        io.out << "  adapter: " << shown(a.vendor) << ":" << shown(a.product) << " "
               << (a.family.empty() ? "(a chip of no known family)" : a.family) << ", \""
               << shown(a.maker) << "\" \"" << shown(a.model) << "\"\n";
    }
    if (!d.driver.empty()) io.out << "  driver: " << shown(d.driver) << "\n";
    // Owner, mode and the right to open mean something only for an existing node, so all three
    // lines depend on it.
    if (d.node) {
        io.out << "  node: " << shown(d.owner) << " " << shown(d.group) << " " << mode_text(*d.node)
               << "\n";
        io.out << "  this user: "
               << (d.may_open ? "may open it" : "may not open it: " + shown(d.why_not)) << "\n";
    }
    // Either this line or one line for each holder appears, as a device can be open in one process
    // and locked by another.
    if (d.holders.empty()) io.out << "  held: no\n";
    for (const Holder& h : d.holders)
        io.out << "  held: " << holder_text(h) << "\n";
    for (const std::string& note : d.notes)
        io.out << "  note: " << shown(note) << "\n";
    write_problems(io, d.spoilers, "  ");
    io.out << "  serves a transfer: " << (d.serves() ? "yes" : "no") << "\n";
}

void write_text(Io& io, const Survey& s) {
    // The machine's section is written even with no device, since its problems may be the reason
    // why none was found.
    if (s.devices.empty()) io.out << "no serial device found\n";
    for (const SerialDevice& d : s.devices)
        write_device(io, d);
    io.out << "machine:\n";
    if (!s.asker.known) io.out << "  this user: could not be read (/proc/self/status)\n";
    io.out << "  udev rule keeping ModemManager off the leads: "
           << (s.modem_manager_rule.empty() ? "not in place"
                                            : "in place, " + shown(s.modem_manager_rule))
           << "\n";
    write_problems(io, s.spoilers, "  ");
}

Json problems_json(const std::vector<Spoiler>& spoilers) {
    Json list = Json::array();
    for (const Spoiler& s : spoilers) {
        Json p;
        put_text(p, "problem", s.what);
        put_text(p, "mend", s.mend);
        list.push_back(p);
    }
    return list;
}

Json adapter_json(const UsbAdapter& a) {
    Json j;
    put_text(j, "vendor", a.vendor);
    put_text(j, "product", a.product);
    put_text(j, "maker_string", a.maker);
    put_text(j, "product_string", a.model);
    // Null says that the chip's family is not known, which an empty string would leave unclear.
    j["family"] = a.family.empty() ? Json() : Json(a.family);
    return j;
}

Json device_json(const SerialDevice& d) {
    Json j;
    put_text(j, "path", d.path);
    // Starts as an array so that a device without such names gives [] and not null. The holders
    // and notes below do the same.
    Json ids = Json::array();
    for (const std::string& id : d.by_id)
        ids.push_back(json_text(id));
    j["by_id"] = ids;
    j["adapter"] = d.adapter ? adapter_json(*d.adapter) : Json();
    put_text(j, "driver", d.driver);
    j["found"] = bool(d.node);
    // Owner, group and mode are absent without a node, and `found` tells a reader whether to
    // expect them. may_open and why_not are given either way.
    if (d.node) {
        put_text(j, "owner", d.owner);
        put_text(j, "group", d.group);
        char mode[8];
        // Written as an octal string because a JSON number would be read as decimal: mode 0660
        // gives "0660" and not 432. Four digits and the terminator fit the buffer, and snprintf
        // bounds the rest.
        std::snprintf(mode, sizeof mode, "%04o", d.node->mode);
        j["mode"] = mode;
    }
    j["may_open"] = d.may_open;
    put_text(j, "why_not", d.why_not);
    Json holders = Json::array();
    for (const Holder& h : d.holders) {
        Json o;
        o["how"] = h.how == Holder::open ? "open" : h.how == Holder::flock ? "flock" : "lock_file";
        o["pid"] = h.pid;
        // Null where the text form speaks of another user's process.
        o["name"] = h.name.empty() ? Json() : json_text(h.name);
        holders.push_back(o);
    }
    j["holders"] = holders;
    Json notes = Json::array();
    for (const std::string& n : d.notes)
        notes.push_back(json_text(n));
    j["notes"] = notes;
    j["problems"] = problems_json(d.spoilers);
    j["serves"] = d.serves();
    return j;
}

Json survey_json(const Survey& s, const std::string& root) {
    Json j;
    j["command"] = "doctor";
    put_text(j, "root", root);
    Json devices = Json::array();
    for (const SerialDevice& d : s.devices)
        devices.push_back(device_json(d));
    j["devices"] = devices;
    // Adapters without a serial device are listed only here. write_text has no list of its own for
    // them.
    Json refused = Json::array();
    for (const UsbAdapter& a : s.without_device)
        refused.push_back(adapter_json(a));
    j["adapters_without_device"] = refused;
    j["modem_manager_rule"] =
        s.modem_manager_rule.empty() ? Json() : json_text(s.modem_manager_rule);
    j["problems"] = problems_json(s.spoilers);
    return j;
}

} // namespace

const char* const doctor_help_text = help_text;

int run_doctor(const Options& options, Io& io) {
    constexpr const char* me = "doctor";
    if (!options.operands.empty()) return usage_error(io, me, "takes no operands");
    const std::string* device = options.value("--port");
    if (options.has("--loopback") && !device)
        return usage_error(io, me, "--loopback goes with --port");
    const std::string root = options.value("--root") ? *options.value("--root") : "/";
    const platform::RootTree tree(root);
    // Asks for the root of the chosen tree, so a mistyped --root is reported as such and not as a
    // machine without devices.
    if (!tree.entry("/")) {
        complain(io, me) << shown(root) << ": cannot be read\n";
        return exit_file;
    }
    const bool json = options.has("--json");

    // Both calls return a Survey, so the output and the verdict below are the same for one device
    // and for the whole machine.
    const Survey survey = device ? survey_device(tree, *device) : survey_machine(tree);
    // One device that would serve is enough for success.
    bool serves = false;
    for (const SerialDevice& d : survey.devices)
        serves = serves || d.serves();

    if (!json) write_text(io, survey);
    std::ostringstream probe_lines;
    if (device) {
        // A device another program holds is left alone: opening it would
        // raise DTR under that program.
        if (serves) {
            // The probe writes through an Io of its own. With --json its output is caught in
            // probe_lines, so that standard output holds a single object; in the text form it goes
            // straight out, under the "probe:" heading. Messages and input stay with the caller's
            // streams.
            Io probe_io{json ? probe_lines : io.out, io.err, io.err_is_terminal, io.in};
            Reply reply(probe_io, "probe", json);
            reply.carry("port", *device);
            if (!json) io.out << "probe:\n";
            // The probe's result replaces the survey's judgement: a device that looked usable but
            // fails its checks turns the verdict to no.
            serves = probe_port(reply, *device, options.has("--loopback")) == exit_ok;
        } else if (!json) {
            io.out << "probe: not tried, the device would not serve\n";
        }
    }
    if (json) {
        Json j = survey_json(survey, root);
        // The probe's own object, or null where it was not tried.
        if (device)
            j["probe"] = probe_lines.str().empty() ? Json(nullptr) : Json::parse(probe_lines.str());
        // The final verdict, probe included. The `serves` inside a device's own object stays what
        // the survey alone judged, so the two can differ after a failed probe.
        j["serves"] = serves;
        write_json_line(io.out, j);
    } else {
        io.out << (serves ? "a transfer can be tried" : "no device would serve a transfer") << "\n";
    }
    // The same verdict as the text or the object gives, so a script can go by the exit status
    // alone.
    return serves ? exit_ok : exit_transfer;
}

// rq540 diff: what differs between two plans, a line each, in the words of
// the hardware form and the channel list.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/findings_json.h"
#include "cli/ledger_hook.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "cli/reply.h"
#include "cli/transfer_steps.h"
#include "link/port.h"
#include "text/printable.h"

namespace {

constexpr const char* help_text =
    "usage: rq540 diff [--json] A.ch B.ch\n"
    "       rq540 diff [--json] --port DEV [--radio TAG] [--wait SECONDS] B.ch\n"
    "       rq540 diff [--json] --against PLAN.ch FILE.ch...\n"
    "\n"
    "Says what differs between the plans of two data files (backups included),\n"
    "one line a difference, in the names and formats of the hardware form and\n"
    "the channel list: the hardware rows first, then channel by channel, for\n"
    "example\n"
    "\n"
    "  DEFAULT SPLIT 0.6 -> 5.0\n"
    "  CH-3 RX FREQ 150.00000 -> 151.00000\n"
    "  CH-4 TX FREQ inhibited -> 160.00000\n"
    "\n"
    "The plan is what the files decode to: a channel not in use has no\n"
    "frequencies or tones, whatever bytes its record holds, and the split is\n"
    "compared only when both files hold one (a 70-byte file has none). The\n"
    "image's name field and its privilege byte are not part of the plan; when\n"
    "they differ a note says so after the differences, as it does for other\n"
    "bytes when the plans are the same.\n"
    "\n"
    "--port DEV       read the radio on DEV first, as read does, and compare\n"
    "                 that with B.ch, without the split (the radio holds none);\n"
    "                 the image read is kept as a backup and the read is\n"
    "                 recorded in the ledger (see rq540 log)\n"
    "--radio TAG      with --port, the radio's tag for the ledger and the\n"
    "                 backup's name: 1 to 32 of A-Z a-z 0-9 . _ -\n"
    "--wait SECONDS   with --port, give up when the radio has not started\n"
    "                 sending by then\n"
    "--against PLAN.ch\n"
    "                 compare each FILE.ch with the one plan, as diff FILE.ch\n"
    "                 PLAN.ch does, a line a difference headed by the file's\n"
    "                 name, or \"FILE.ch: the same plan\"\n"
    "--json           one JSON object a comparison instead, with the\n"
    "                 differences as field, before and after (see rq540(1))\n"
    "\n"
    "Exit status: 0 the same plan (every file's, with --against), 1 the plans\n"
    "differ, 2 usage error, 3 a file could not be read or is too short to hold\n"
    "an image (with --against, the other files are still compared), or the\n"
    "ledger could not be written, 4 the read failed.\n";

// One comparison's findings: the lines of diff A B, each headed by `head`
// when it is given, or the object with `sides`.
void report(const Reply& reply, const PlanDifferences& found, const Json& sides,
            const std::string& head = "") {
    // One object for each comparison, so --against with three readable files sends three. `sides`
    // is merged in to tell them apart.
    if (reply.json()) {
        Json obj = reply.object();
        obj.update(sides);
        put_differences(obj, found);
        reply.send(obj);
        return;
    }
    std::ostream& out = reply.io().out;
    for (const Difference& d : found.differences)
        out << head << d.text() << "\n";
    // Said only under a heading, where silence would leave a file unaccounted for. A plain diff of
    // two equal plans prints no difference line, and its exit status tells the result. Notes
    // follow in both cases.
    if (!head.empty() && found.differences.empty()) out << head << "the same plan\n";
    for (const std::string& line : found.notes)
        out << head << line << "\n";
}

// "from" and "to"; without a file to compare from, the radio on the port
// carried is the other side.
Json sides(const std::string* from, const std::string& to) {
    Json obj = Json::object();
    if (from) put_text(obj, "from", *from);
    put_text(obj, "to", to);
    return obj;
}

// diff --against: each file against the one plan, the files that cannot be
// read named and passed over.
int against(const Reply& reply, const std::string& plan_path, const RadioPlan& plan,
            const std::vector<std::string>& paths) {
    int status = exit_ok;
    for (const std::string& path : paths) {
        std::string why;
        const auto file = plan_of_file(path, why);
        // A file that cannot be read ends only its own comparison.
        if (!file) {
            reply.failure(path, why);
            status = exit_file;
            continue;
        }
        // The file is the "before" side and the common plan the "after" side, matching the order
        // given to `sides` below.
        const PlanDifferences found = compare_plans(*file, plan);
        // exit_file outranks exit_faults: if the first file differs, the second cannot be read and
        // the third differs, the status goes 1, 3 and stays 3.
        if (!found.differences.empty() && status == exit_ok) status = exit_faults;
        report(reply, found, sides(&path, plan_path), printable(path) + ": ");
    }
    return status;
}

} // namespace

const char* const diff_help_text = help_text;

int run_diff(const Options& options, Io& io) {
    constexpr const char* me = "diff";
    Reply reply(io, me, options.has("--json"));
    const std::string* device = options.value("--port");
    if (device) reply.carry("port", *device);
    Wait wait;
    if (!parse_wait(options, wait)) return usage_error(io, me, "--wait is a number of seconds");
    if (wait.seconds && !device) return usage_error(io, me, "--wait goes with --port");
    std::string tag;
    if (!parse_radio_tag(options, tag))
        return usage_error(io, me, "--radio is a tag of 1 to 32 of A-Z a-z 0-9 . _ -");
    // An empty tag means that --radio was not given.
    if (!tag.empty() && !device) return usage_error(io, me, "--radio goes with --port");
    if (const std::string* plan_path = options.value("--against")) {
        if (device) return usage_error(io, me, "give --port or --against, not both");
        if (options.operands.empty())
            return usage_error(io, me, "give --against PLAN.ch and data files");
        std::string why;
        // Read once, before any of the files. Without this plan there is nothing to compare with,
        // so a failure here ends the run, unlike one in `against`.
        const auto plan = plan_of_file(*plan_path, why);
        if (!plan) {
            reply.failure(*plan_path, why);
            return exit_file;
        }
        return against(reply, *plan_path, *plan, options.operands);
    }
    // With --port the radio supplies the other side, so a single file is expected.
    const size_t files = device ? 1 : 2;
    if (options.operands.size() != files)
        return usage_error(io, me,
                           device ? "give --port DEV and one data file"
                                  : "give two data files, or --port DEV and one");

    // The files are loaded first: a plan that cannot be read needs no radio.
    std::vector<RadioPlan> plans;
    for (const std::string& path : options.operands) {
        std::string why;
        auto plan = plan_of_file(path, why);
        if (!plan) {
            reply.failure(path, why);
            return exit_file;
        }
        plans.push_back(*plan);
    }
    // Made without --port too, with an empty device, because the last line passes its status
    // through the ledger on both paths. Only the branch below opens it or records anything.
    CommandLedger ledger(me, device ? *device : "", tag);
    if (device) {
        // Opened before the port is touched: when the ledger cannot be used, the command ends
        // without having disturbed the lead.
        if (!ledger.open(io)) return exit_file;
        // Declared ahead of open_port so that its scope covers the early returns below as well as
        // the normal end of the block.
        const PortRelease release(command_lead());
        Image image{};
        if (std::string why = open_port(*device); !why.empty()) {
            reply.failure(why);
            return exit_transfer;
        }
        // Begun only once the port is open, so a port that cannot be opened leaves no started read
        // in the ledger. From here on both outcomes of receive_image are closed with ledger.end.
        if (!ledger.begin(io, action_read)) return exit_file;
        if (std::string why = receive_image(io, *device, wait, image); !why.empty()) {
            reply.failure(why);
            // Closed with the reason, an empty image and no backup name, since nothing complete
            // was received.
            ledger.end(io, outcome_failed, why, {}, "");
            return ledger.exit_status(exit_transfer);
        }
        // The radio's image holds no split. The backup is therefore given the default split of the
        // band decoded from the image, as the radio itself cannot supply one.
        const RadioPlan radio = plan_of_image(image);
        const std::string backup =
            back_up(io, me, image, default_split(radio.hardware.band), "read", {tag, *device});
        // Recorded after the backup is made, because the entry takes what back_up returned.
        ledger.end(io, outcome_done, "", image, backup);
        // Put in front so that the radio is plans[0], the "before" side, and the file moves to
        // plans[1]. Without --port the two files already stand in the order of the command line.
        plans.insert(plans.begin(), radio);
    }

    const PlanDifferences found = compare_plans(plans[0], plans[1]);
    // A null "from" leaves that member out, and the port carried by the reply names the radio's
    // side.
    report(reply, found,
           device ? sides(nullptr, options.operands[0])
                  : sides(&options.operands[0], options.operands[1]));
    return ledger.exit_status(found.differences.empty() ? exit_ok : exit_faults);
}

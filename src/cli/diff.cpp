// rq540 diff: what differs between two plans, a line each, in the words of
// the hardware form and the channel list.
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/ledger_hook.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "cli/transfers.h"
#include "link/radio.h"
#include "platform/printable.h"

namespace {

constexpr const char* help_text =
    "usage: rq540 diff A.ch B.ch\n"
    "       rq540 diff --port DEV [--radio TAG] [--wait SECONDS] B.ch\n"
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
    "\n"
    "Exit status: 0 the same plan, 1 the plans differ, 2 usage error, 3 a file\n"
    "could not be read or is too short to hold an image, or the ledger could not\n"
    "be written, 4 the read failed.\n";

} // namespace

int run_diff(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "diff";
    std::string error;
    const auto options = parse_options(args, {"--port", "--wait", "--radio"}, {}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << help_text;
        return exit_ok;
    }
    const std::string* device = options->value("--port");
    const size_t files = device ? 1 : 2;
    if (options->operands.size() != files)
        return usage_error(io, me,
                           device ? "give --port DEV and one data file"
                                  : "give two data files, or --port DEV and one");
    Wait wait;
    if (!parse_wait(*options, wait)) return usage_error(io, me, "--wait is a number of seconds");
    if (wait.seconds && !device) return usage_error(io, me, "--wait goes with --port");
    std::string tag;
    if (!parse_radio_tag(*options, tag))
        return usage_error(io, me, "--radio is a tag of 1 to 32 of A-Z a-z 0-9 . _ -");
    if (!tag.empty() && !device) return usage_error(io, me, "--radio goes with --port");

    // The files are loaded first: a plan that cannot be read needs no radio.
    std::vector<RadioPlan> plans;
    for (const std::string& path : options->operands) {
        std::string why;
        auto plan = plan_of_file(path, why);
        if (!plan) {
            complain(io, me) << platform::printable(path) << " " << why << "\n";
            return exit_file;
        }
        plans.push_back(*plan);
    }
    CommandLedger ledger(me, device ? *device : "", tag);
    if (device) {
        if (!ledger.open(io)) return exit_file;
        const PortRelease release(lead_port);
        Image image{};
        if (std::string why = open_port(*device); !why.empty()) {
            complain(io, me) << why << "\n";
            return exit_transfer;
        }
        if (!ledger.begin(io, action_read)) return exit_file;
        if (std::string why = receive_image(io, *device, wait, image); !why.empty()) {
            complain(io, me) << why << "\n";
            ledger.end(io, outcome_failed, why, {}, "");
            return ledger.exit_status(exit_transfer);
        }
        const RadioPlan radio = plan_of_image(image);
        const std::string backup =
            back_up(io, me, image, default_split(radio.hardware.band), "read", {tag, *device});
        ledger.end(io, outcome_done, "", image, backup);
        plans.insert(plans.begin(), radio);
    }

    const PlanDifferences found = compare_plans(plans[0], plans[1]);
    for (const std::string& line : found.differences)
        io.out << line << "\n";
    for (const std::string& line : found.notes)
        io.out << line << "\n";
    return ledger.exit_status(found.differences.empty() ? exit_ok : exit_faults);
}

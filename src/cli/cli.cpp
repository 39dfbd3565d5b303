/*
 * Dispatches a command line by its first argument: the tool's own options are tried first, then
 * the command table, whose entry supplies the option list, the help and the function to run. Usage
 * errors go to io.err and answer exit_usage; after a good parse the exit status is the command's
 * own.
 */
#include "cli/cli.h"

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/usage.h"
#include "files/wire_recording.h"
#include "text/printable.h"

#include <optional>
#include <string_view>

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
    // Reached for a failed read, and for any value the switch does not name.
    return "cannot be read";
}

int usage_error(Io& io, std::string_view command, const std::string& message) {
    complain(io, command) << printable(message) << "\n";
    io.err << "Try 'rq540 " << command << " --help'.\n";
    return exit_usage;
}

int rq540(std::span<const std::string> args, Io& io) {
    if (args.empty()) {
        write_usage(io.err);
        return exit_usage;
    }
    // These words are matched before the table, so a command of the same name could never run.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        write_usage(io.out);
        return exit_ok;
    }
    if (args[0] == "--version") {
        io.out << "rq540 " << TAVO_VERSION << "\n";
        return exit_ok;
    }
    // The build writes the installed completion with this.
    if (args[0] == "--completion") {
        if (args.size() == 2 && args[1] == "bash") {
            write_bash_completion(io.out);
            return exit_ok;
        }
        io.err << "rq540: --completion takes bash alone\n";
        return exit_usage;
    }
    for (const Command& c : command_table()) {
        if (args[0] != c.name) continue;
        // Declared outside the condition so that the recording lives until the command returns. It
        // is made before the options are parsed, so it also exists during a usage error or a help
        // request.
        std::optional<WireRecording> wire;
        if (c.records_line)
            wire.emplace([&](const std::string& why) {
                complain(io, c.name) << "RECORD NOT SAVED: " << printable(why) << "\n";
            });
        std::string error;
        const auto options = parse_options(args.subspan(1), c.options, error);
        // A line that does not parse answers exit_usage even if it also asks for help.
        if (!options) return usage_error(io, c.name, error);
        if (options->help) {
            io.out << c.help;
            return exit_ok;
        }
        return c.run(*options, io);
    }
    io.err << "rq540: unknown command " << printable(args[0]) << "\nTry 'rq540 --help'.\n";
    return exit_usage;
}

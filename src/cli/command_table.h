// rq540's commands, one entry each. The entry is all the tool knows of a
// command: the lines the tool's usage text gives it, the options its command
// line takes, what its operands name, and the function that runs it. The
// usage text, the parsing of each command line and the bash completion are
// made from it; a new command or option goes here, into the command's own
// help and into the man page.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One line of the tool's usage text: arguments, and what they do.
struct UsageLine {
    std::string_view arguments;
    std::string_view summary;
};

struct Command {
    std::string_view name;
    // Runs it on its command line, parsed by the options below; -h and
    // --help print `help` instead.
    int (*run)(const Options& options, Io& io);
    // The command's own help, for -h and --help.
    const char* help;
    // The first line's summary says what the command does; the lines after
    // it give other ways to call it or finish the sentence.
    std::vector<UsageLine> usage;
    // Every command takes -h and --help besides.
    std::vector<Option> options;
    // What the operands name, in order; the last also for those after it.
    std::vector<Kind> operands;
    // A transfer keeps a record of the line beside its backup.
    bool records_line = false;
};

std::span<const Command> command_table();

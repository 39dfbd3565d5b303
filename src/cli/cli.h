// rq540: the data files and the radio from the command line, for scripts.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

// Exit statuses of the tool and every subcommand.
enum Exit : int {
    exit_ok = 0,
    exit_faults = 1,   // faults or differences found, a radio of a fleet failed, or
                       // import-csv refused the CSV
    exit_usage = 2,    // the command line was wrong
    exit_file = 3,     // a file could not be read or written, or would be replaced
    exit_transfer = 4, // the port, the lead or the radio failed a transfer
};

// What the tool talks to besides its arguments and the data files.
struct Io {
    std::ostream& out;
    std::ostream& err;
    // The progress line of a transfer is drawn on err only when it is a terminal.
    bool err_is_terminal = false;
    // The operator's answers, a line each (standard input); none: no answers.
    std::istream* in = nullptr;
    // For a screen reader (TAVO_SCREEN_READER=1): the progress says each step
    // on a line of its own instead of drawing one line over itself.
    bool line_an_event = false;
    // The same answers as a descriptor, for a run that waits on them beside
    // its ports; -1: none.
    int in_fd = -1;
};

// Runs one command line (the arguments after the program's name) and
// answers its exit status.
int rq540(std::span<const std::string> args, Io& io);

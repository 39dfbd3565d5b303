// Start-up from the command line: the working directory kept, TAVO.CFG read,
// the options and the data-file name taken, then the main screen run until
// the user quits.
#pragma once

#include "model/document.h"
#include "model/settings.h"

#include <array>

// Indexed by message number; 0 is the usage text alone.
enum : int {
    usage_only = 0,
    bad_printer_port = 2,
    bad_com_port = 3,
    bad_option = 4,
    second_data_file = 5,
    data_file_too_long = 6,
};
extern const std::array<const char*, 7> usage_messages;
extern const char* const usage_text;

// The usage box at row 6, column 12, with a message above the usage text
// and two tones for any number but 0; returns once the user dismissed it.
void show_usage(const Settings& settings, int message);

// The program proper, on the console and objects already in place. The
// exit status: 0 when the start-up directory could be restored, else -1.
int program_main(int argc, char** argv, Document& doc, Settings& settings);

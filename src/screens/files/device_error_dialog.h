// The program's answer to a device error: a small RETRY or CANCEL box drawn
// straight into the screen cells over whatever is shown.
#pragma once

#include <array>
#include <cstdint>

// Texts of the DOS critical-error codes 0 to 12.
extern const std::array<const char*, 13> drive_error_messages;

// The handler for zCEHandler: (drive letter or 0, AX (not used), error
// code, the reason or empty). Returns 1 when the user chose RETRY, 3 after
// CANCEL, which also leaves the code in crit_err_flag. The box is drawn
// straight into the console's cells, the reason on the message line beside
// it; both put back the screen they covered.
int crit_err_handler(int drive, int ax, int code, const char* reason);

// The colour set of the box (normal and highlight in bytes 1 and 2), given by
// the program before it installs the handler; the handler has no other way
// to them; the message line's colours for the reason likewise.
extern const signed char* crit_err_atr;
extern const signed char* crit_err_msg_atr;

// EDIT, SETTING: the display type, the serial port and the printer port.
#pragma once

#include "model/settings.h"
#include "tui/bitvec.h"

// All three options can be chosen.
extern zBitVec16 config_allowed;

// Writes the current value into the text of option 1, 2 or 3.
void gen_menu(const Settings& settings, int option);
// Runs the menu; 1 when the display type changed (TAVO.CFG has then been
// written and the main screen must be rebuilt), else 0.
int configure(Settings& settings);

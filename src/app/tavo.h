// The main screen: the frame with its menu bar, the header, the channel
// list, and the command loop that dispatches what the frame hands over.
#pragma once

#include "model/document.h"
#include "model/settings.h"

// The next tavo() is the program's first: it loads curr_file.
void start_main_screen();
// One life of the main screen: 1 when the user quit, 0 when the display
// type changed and the screen must be built again (the data are kept).
int tavo(Document& doc, Settings& settings);

// Redraws the header values: the hardware, the file name, the privilege
// level and the ports.
void disp_params(const Document& doc, const Settings& settings);
void show_information(const Settings& settings);
void show_break_warning(const Settings& settings);

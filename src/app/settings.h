// Program-wide settings shared by every subsystem. This is the one header of
// the application folder that lower folders may include.
#pragma once

#include <cstdint>

inline constexpr int curr_file_size = 80; // 79 characters and the terminator

extern int16_t privilege; // 2 dealer, 3 manufacturer
extern int16_t com_port;  // 0 COM1, 1 COM2
extern int16_t lpt;       // 0 LPT1, 1 LPT2
extern char curr_file[curr_file_size];
extern int data_edited;   // unsaved changes
extern int32_t count_1ms; // busy-loop passes per millisecond
extern int16_t vdu_type;  // 0 COLOR, 1 MONO

// The twelve colour attribute sets: frame type, normal, highlight, disabled,
// hot, and one unused byte.
using colour_set = signed char[6];
extern colour_set main_atr, menu_atr, msg_atr, warning_atr, upload_atr, download_atr, save_atr,
    load_atr, channel_atr, menu1_atr, menu2_atr, menu3_atr;

// Restores every setting above to its value at program start.
void reset_settings();

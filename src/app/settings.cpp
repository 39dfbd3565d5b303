/*
 * Defines the program-wide settings and puts them in their start state, once during static
 * initialisation and again whenever reset_settings is called.
 */
#include "app/settings.h"

#include <cstring>
#include <initializer_list>

int16_t privilege;
int16_t com_port;
int16_t lpt;
char curr_file[curr_file_size];
int data_edited;
int32_t count_1ms;
int16_t vdu_type;

colour_set main_atr, menu_atr, msg_atr, warning_atr, upload_atr, download_atr, save_atr, load_atr,
    channel_atr, menu1_atr, menu2_atr, menu3_atr;

void reset_settings() {
    privilege = 2;
    com_port = 0;
    lpt = 0;
    std::strcpy(curr_file, "noname.ch");
    data_edited = 0;
    count_1ms = 0;
    vdu_type = 1;
    // Inside the loop a set is only a pointer, so the size is taken from the type: 6 bytes, not
    // the size of a pointer.
    for (signed char* set : {main_atr, menu_atr, msg_atr, warning_atr, upload_atr, download_atr,
                             save_atr, load_atr, channel_atr, menu1_atr, menu2_atr, menu3_atr})
        std::memset(set, 0, sizeof(colour_set));
}

namespace {
// Static initialisation gives the start values; nothing here touches a device.
struct InitialSettings {
    InitialSettings() { reset_settings(); }
} initial_settings;
} // namespace

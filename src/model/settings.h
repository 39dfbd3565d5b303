// The settings record: what TAVO.CFG and the command line set for the whole
// run.
#pragma once

#include <array>
#include <cstdint>

// A colour set: frame type, normal, highlight, disabled, hot, and one unused
// byte.
using colour_set = signed char[6];

struct Settings {
    int16_t privilege = 2; // 2 dealer, 3 manufacturer
    int16_t com_port = 0;  // 0 COM1, 1 COM2
    int16_t lpt = 0;       // 0 LPT1, 1 LPT2
    int32_t count_1ms = 0; // busy-loop passes per millisecond
    int16_t vdu_type = 1;  // 0 COLOR, 1 MONO

    // The twelve colour sets, all zero until TAVO.CFG or the built-in sets
    // fill them.
    colour_set main_atr{}, menu_atr{}, msg_atr{}, warning_atr{}, upload_atr{}, download_atr{},
        save_atr{}, load_atr{}, channel_atr{}, menu1_atr{}, menu2_atr{}, menu3_atr{};

    // The twelve sets in the order TAVO.CFG stores them.
    std::array<signed char*, 12> colour_sets() {
        return {main_atr, menu_atr, msg_atr,     warning_atr, upload_atr, download_atr,
                save_atr, load_atr, channel_atr, menu1_atr,   menu2_atr,  menu3_atr};
    }
    std::array<const signed char*, 12> colour_sets() const {
        return {main_atr, menu_atr, msg_atr,     warning_atr, upload_atr, download_atr,
                save_atr, load_atr, channel_atr, menu1_atr,   menu2_atr,  menu3_atr};
    }
};

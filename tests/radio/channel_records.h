// A channel record with every field given, for tables of cases.
#pragma once

#include "radio/channel.h"

#include <cstdint>

namespace test {

inline Channel make(int16_t in_use, double rx, double tx, int16_t tone_type, int16_t rx_ctcss,
                    int16_t rx_dcs, int16_t tx_ctcss, int16_t tx_dcs, int16_t tx_inhibit) {
    Channel c;
    c.in_use = in_use;
    c.rx_freq = rx;
    c.tx_freq = tx;
    c.tone_type = tone_type;
    c.rx_ctcss = rx_ctcss;
    c.rx_dcs = rx_dcs;
    c.tx_ctcss = tx_ctcss;
    c.tx_dcs = tx_dcs;
    c.tx_inhibit = tx_inhibit;
    return c;
}

} // namespace test

// Channel records for tables of cases.
#pragma once

#include "model/channel.h"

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

// A channel in use; tones are table indexes, of the kind `tone_type` says.
inline Channel channel(double rx, double tx, int16_t tone_type = tone_none, int16_t rx_tone = 0,
                       int16_t tx_tone = 0, int16_t inhibit = 0) {
    const bool ctcss = tone_type == tone_ctcss, dcs = tone_type == tone_dcs;
    return make(1, rx, tx, tone_type, ctcss ? rx_tone : 0, dcs ? rx_tone : 0, ctcss ? tx_tone : 0,
                dcs ? tx_tone : 0, inhibit);
}

} // namespace test

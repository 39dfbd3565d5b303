/*
 * Defines the shared channel set and moves it to and from a flat byte array, in which channel i
 * starts at i * channel_bytes.
 */
#include "radio/channels.h"

#include "radio/hardware.h"

// hardware is constant-initialised, so its band is set before this runs.
RadioSys globals;

RadioSys::RadioSys() {
    init(hardware.band);
}

void RadioSys::init(int band) {
    for (Channel& c : chan) {
        c.in_use = 0;
        c.initFreq(band);
    }
    chan[0].in_use = 1;
}

void RadioSys::format(std::span<uint8_t, channels_bytes> data) const {
    for (std::size_t i = 0; i < chan.size(); ++i)
        chan[i].format(data.subspan(i * channel_bytes).first<channel_bytes>());
}

void RadioSys::extract(std::span<const uint8_t, channels_bytes> data) {
    cur_chan = top_chan = 0;
    // Set ahead of the loop, so that it already holds when the first channel is extracted.
    hardware.auto_band = 1;
    for (std::size_t i = 0; i < chan.size(); ++i)
        chan[i].extract(data.subspan(i * channel_bytes).first<channel_bytes>());
}

/*
 * Resets the six channels and converts them to and from consecutive 9-byte records, channel 6
 * starting at byte 45 of the data.
 */
#include "model/channels.h"

#include "model/hardware.h"

void init_channels(Channels& chan, int band) {
    for (Channel& c : chan) {
        c.in_use = 0;
        c.initFreq(band);
    }
    chan[0].in_use = 1;
}

void format_channels(std::span<uint8_t, channels_bytes> data, const Channels& chan) {
    for (std::size_t i = 0; i < chan.size(); ++i)
        chan[i].format(data.subspan(i * channel_bytes).first<channel_bytes>());
}

Channels extract_channels(std::span<const uint8_t, channels_bytes> data, Hardware& hw) {
    Channels chan{};
    // Set before the loop, so that channel 1, decoded first, meets it in check_freq.
    hw.auto_band = 1;
    for (std::size_t i = 0; i < chan.size(); ++i)
        chan[i].extract(data.subspan(i * channel_bytes).first<channel_bytes>(), hw);
    return chan;
}

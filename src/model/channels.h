// The radio's six channels and the channel list's cursor.
#pragma once

#include "model/channel.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr int channel_count = 6;
// The six channel records, bytes 4 to 57 of the memory image.
inline constexpr std::size_t channels_bytes = channel_count * channel_bytes;

using Channels = std::array<Channel, channel_count>;

// Every channel empty at the band's default frequency, then channel 1 in
// use; tones and transmit inhibits stay.
void init_channels(Channels& chan, int band);

void format_channels(std::span<uint8_t, channels_bytes> data, const Channels& chan);
// Frequencies are checked by hw, whose band channel 1's receive frequency
// decides.
Channels extract_channels(std::span<const uint8_t, channels_bytes> data, Hardware& hw);

// The channels with the channel list's cursor on one of their cells.
class RadioSys {
  public:
    Channels chan{};
    int16_t cur_field = 1; // 1 RX freq, 2/3 decoder CTCSS/DCS, 4 TX freq, 5/6 encoder CTCSS/DCS
    std::array<int16_t, 6> field_col = {16, 29, 37, 46, 59, 67};
    int16_t top_chan = 0;
    int16_t cur_chan = 0;

    // Six channels of `band` (VHF unless given), channel 1 in use.
    RadioSys() { init(0); }
    explicit RadioSys(int band) { init(band); }

    void init(int band) { init_channels(chan, band); }
};

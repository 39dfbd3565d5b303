// The radio's six channels and the channel list's cursor.
#pragma once

#include "radio/channel.h"

#include <array>
#include <cstdint>
#include <span>

struct zEvent;

inline constexpr int channel_count = 6;
// Screen row of channel 1 in the channel list; the others follow.
inline constexpr int channel_list_row = 13;
// The six channel records, bytes 4 to 57 of the memory image.
inline constexpr std::size_t channels_bytes = channel_count * channel_bytes;

class RadioSys {
  public:
    std::array<Channel, channel_count> chan{};
    int16_t cur_field = 1; // 1 RX freq, 2/3 decoder CTCSS/DCS, 4 TX freq, 5/6 encoder CTCSS/DCS
    std::array<int16_t, 6> field_col = {16, 29, 37, 46, 59, 67};
    int16_t top_chan = 0;
    int16_t cur_chan = 0;

    // Six channels of the current band of hardware, channel 1 in use.
    RadioSys();

    // Every channel empty at the band's default frequency, then channel 1 in
    // use; tones and transmit inhibits stay.
    void init(int band);

    void format(std::span<uint8_t, channels_bytes> data) const;
    // Also puts the cursor back on channel 1 and lets channel 1's receive
    // frequency decide the band.
    void extract(std::span<const uint8_t, channels_bytes> data);

    // The channel list screen.
    void title();
    void draw_page();
    void disp_chan(int i);
    void update_cursor();
    void cursor_up();
    void cursor_down();
    void help();
    void process_event(zEvent& e);
};

extern RadioSys globals;

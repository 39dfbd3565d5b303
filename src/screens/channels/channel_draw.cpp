// One row of the channel list.
#include "screens/channels/channel_list.h"

#include "model/settings.h"
#include "platform/console.h"

#include <cstdio>

namespace {

// Writes at the display's write position in its current attribute; the
// caller has placed the position and hidden the pointer.
void put(const char* s) {
    platform::Console& con = platform::console();
    for (; *s; ++s)
        con.write_char(uint8_t(*s));
}

void put_freq(const char* format, double mhz) {
    char text[32];
    std::snprintf(text, sizeof text, format, mhz);
    put(text);
}

// The CTCSS and DCS places of one direction; `tail` follows the DCS text.
void put_tones(int16_t tone_type, int16_t ctcss, int16_t dcs, const char* tail) {
    char text[32];
    if (tone_type == tone_ctcss)
        std::snprintf(text, sizeof text, "%s   off%s", ctcss_tab[ctcss], tail);
    else if (tone_type == tone_dcs)
        std::snprintf(text, sizeof text, " off    %s%s", dcs_tab[dcs], tail);
    else
        std::snprintf(text, sizeof text, " off    off%s", tail);
    put(text);
}

} // namespace

void channel_list::draw(const Channel& c, int i, const Settings& settings) {
    platform::console().set_attr(uint8_t(settings.channel_atr[1]));
    char number[32];
    std::snprintf(number, sizeof number, "        CH-%d  ", i + 1);
    put(number);

    if (c.in_use) {
        put_freq("  %9.5f    ", c.rx_freq);
        put_tones(c.tone_type, c.rx_ctcss, c.rx_dcs, "   ");
    } else {
        put("  ---.-----    ");
        put("-----   ---   ");
    }

    // An inhibited transmitter keeps its frequency in the record.
    if (c.in_use && c.tx_inhibit == 0)
        put_freq("   %9.5f    ", c.tx_freq);
    else
        put("   ---.-----    ");

    if (c.in_use)
        put_tones(c.tone_type, c.tx_ctcss, c.tx_dcs, "");
    else
        put("-----   ---");
}

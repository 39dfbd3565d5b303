// The channel editor: one key or mouse action on the cell of the channel list
// under the cursor.
#include "screens/channels/channel_list.h"

#include "editors/editor.h"
#include "model/document.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "tui/bitvec.h"
#include "tui/bmenu.h"
#include "tui/event.h"

namespace {

constexpr zMenuData ctcss_menu = {int(ctcss_tab.size()), ctcss_tab.data(), nullptr, nullptr};
constexpr zMenuData dcs_menu = {int(dcs_tab.size()), dcs_tab.data(), nullptr, nullptr};

struct ToneList {
    const zMenuData* data;
    const char* title;
    int rows;
};
constexpr ToneList ctcss_list = {&ctcss_menu, "CTCSS", 10};
constexpr ToneList dcs_list = {&dcs_menu, "DCS", 12};

// The lists open below the heading, the encoder's a little further right.
constexpr int list_row = 11;
constexpr int decoder_col = 40, encoder_col = 45;

// Every row of every list may be chosen; the set lives for the whole run.
zBitVec& tone_rows() {
    static zBitVecX rows(unsigned(dcs_tab.size()));
    for (unsigned n = 0; n < dcs_tab.size(); ++n)
        rows.set(n);
    return rows;
}

// Lets the user pick from a list with `index` highlighted; the table index
// chosen, or `index` again when the list was cancelled.
int16_t choose(const Settings& settings, const ToneList& list, int col, int16_t index) {
    BigMenu menu(list_row, col, list.rows, settings.menu3_atr, &tone_rows(), list.data, nullptr,
                 nullptr, 1);
    if (menu.status_code() != 0) return index;
    menu.title(list.title);
    const int entry = menu.select(index + 1);
    return entry > 0 ? int16_t(entry - 1) : index;
}

int16_t edit_freq(const RadioSys& rs, double* mhz, uint16_t key) {
    Freq_editor editor(9, 0);
    return int16_t(
        editor.edit(channel_list_row + rs.cur_chan, rs.field_col[rs.cur_field - 1], mhz, key));
}

} // namespace

int16_t channel_list::edit(Document& doc, const Settings& settings, Channel& c, zEvent& e) {
    RadioSys& rs = doc.globals;
    doc.data_edited = 1;
    platform::console().set_attr(uint8_t(settings.channel_atr[2]));

    const bool is_key = e.kind == ev_key;
    const auto code = uint16_t(e.code);
    const bool toggle =
        (e.kind == ev_mouse && e.code == right_pressed) || (is_key && code == key::space);
    const bool complement = is_key && code == key::f3 && c.tone_type == tone_dcs;
    int16_t result = 1;

    switch (rs.cur_field) {
    case 1:
        if (toggle) {
            // Channel 1 is always programmed.
            if (rs.cur_chan != 0) c.in_use = int16_t(1 - c.in_use);
        } else if (is_key) {
            // Even Esc gives back the editor's text, so leaving the receive
            // frequency always re-derives the transmit frequency.
            result = edit_freq(rs, &c.rx_freq, code);
            c.in_use = 1;
            doc.hardware.set_rx(c, c.rx_freq);
        }
        break;
    case 2:
        if (toggle) {
            c.rx_ctcss = choose(settings, ctcss_list, decoder_col, c.rx_ctcss);
            // The encoder follows the decoder until it has a tone of its own.
            if (c.tx_ctcss == 0) c.tx_ctcss = c.rx_ctcss;
            c.rx_dcs = c.tx_dcs = 0;
            c.chk_sub_audio();
        }
        break;
    case 3:
        if (toggle) {
            c.rx_dcs = choose(settings, dcs_list, decoder_col, c.rx_dcs);
            if (c.tx_dcs == 0) c.tx_dcs = c.rx_dcs;
            c.rx_ctcss = c.tx_ctcss = 0;
            c.chk_sub_audio();
        } else if (complement) {
            c.rx_dcs = dcs_complement[c.rx_dcs];
        }
        break;
    case 4:
        if (toggle) {
            c.tx_inhibit = int16_t(1 - c.tx_inhibit);
        } else if (is_key) {
            result = edit_freq(rs, &c.tx_freq, code);
            doc.hardware.check_freq(&c.tx_freq);
            c.in_use = 1;
            c.tx_inhibit = 0;
        }
        break;
    case 5:
        if (toggle) {
            c.tx_ctcss = choose(settings, ctcss_list, encoder_col, c.tx_ctcss);
            c.rx_dcs = c.tx_dcs = 0;
            c.chk_sub_audio();
        }
        break;
    case 6:
        if (toggle) {
            c.tx_dcs = choose(settings, dcs_list, encoder_col, c.tx_dcs);
            c.rx_ctcss = c.tx_ctcss = 0;
            c.chk_sub_audio();
        } else if (complement) {
            c.tx_dcs = dcs_complement[c.tx_dcs];
        }
        break;
    default:
        break;
    }

    update_cursor(rs);
    return result;
}

// The channel list: six rows under two heading lines in the lower half of
// the main screen, with a cursor on one cell.
#include "radio/channels.h"

#include "app/settings.h"
#include "editors/sedit.h"
#include "help/help.h"
#include "link/waits.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"

#include <string_view>

namespace {

constexpr int heading_row = 10;

constexpr std::string_view heading[2] = {
    "                              DECODERS                      ENCODERS            ",
    "        CH#      RX FREQ     CTCSS   DCS       TX FREQ     CTCSS   DCS          ",
};
static_assert(heading[0].size() == 80 && heading[1].size() == 80);

} // namespace

void RadioSys::title() {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    con.set_attr(uint8_t(menu_atr[1]));
    for (int r = 0; r < 2; ++r) {
        con.set_write_pos(heading_row + r, 0);
        for (char ch : heading[r])
            con.write_char(uint8_t(ch));
    }
    zEQ.showmouse();
}

void RadioSys::draw_page() {
    for (int i = 0; i < channel_count; ++i)
        disp_chan(i);
    update_cursor();
}

void RadioSys::disp_chan(int i) {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    con.set_attr(uint8_t(channel_atr[1]));
    con.set_write_pos(channel_list_row + i, 0);
    chan[i].draw(i);
    zEQ.showmouse();
}

void RadioSys::update_cursor() {
    platform::Console& con = platform::console();
    con.cursor_to(channel_list_row + cur_chan - top_chan, field_col[cur_field - 1]);
    con.refresh();
}

void RadioSys::cursor_up() {
    if (cur_chan > 0) --cur_chan;
    update_cursor();
}

void RadioSys::cursor_down() {
    if (cur_chan < channel_count - 1) ++cur_chan;
    update_cursor();
}

void RadioSys::help() {
    ::help.display(99 + cur_field);
}

namespace {

// Hands the event to the channel under the cursor and redraws its row; a
// frequency editor left with Up or Down takes the cursor along.
void edit_current(RadioSys& rs, zEvent& e) {
    const int16_t result = rs.chan[rs.cur_chan].edit(e);
    rs.disp_chan(rs.cur_chan);
    if (result == sedit_up)
        rs.cursor_up();
    else if (result == sedit_down)
        rs.cursor_down();
}

bool dcs_column(int field) {
    return field == 3 || field == 6;
}

void key_event(RadioSys& rs, zEvent& e) {
    switch (uint16_t(e.code)) {
    case key::f3:
        if (dcs_column(rs.cur_field)) {
            rs.chan[rs.cur_chan].edit(e);
            rs.disp_chan(rs.cur_chan);
        }
        return;
    case key::up:
        rs.cursor_up();
        return;
    case key::down:
        rs.cursor_down();
        return;
    case key::left:
    case key::ctrl_left:
        if (rs.cur_field > 1) --rs.cur_field;
        break;
    case key::right:
    case key::ctrl_right:
        if (rs.cur_field < 6) ++rs.cur_field;
        break;
    case key::home:
        rs.cur_field = 1;
        break;
    case key::end:
        rs.cur_field = 6;
        break;
    case key::ctrl_home:
        rs.cur_chan = 0;
        rs.cur_field = 1;
        break;
    case key::ctrl_end:
        rs.cur_chan = channel_count - 1;
        break;
    default:
        // Function and cursor keys not named above carry no character.
        if ((e.code & 0x7F) == 0) return;
        edit_current(rs, e);
        break;
    }
    rs.update_cursor();
}

void mouse_event(RadioSys& rs, zEvent& e) {
    if (e.code != left_pressed && e.code != right_pressed) return;
    const auto& col = rs.field_col;
    if (e.row < channel_list_row || e.row >= channel_list_row + channel_count ||
        e.col < col[0] - 1 || e.col > col[5] + 3) {
        chirp();
        return;
    }
    rs.cur_chan = int16_t(e.row - channel_list_row);
    // A cell reaches to two columns before the next one starts.
    int16_t field = 1;
    while (field < 6 && e.col >= col[field] - 2)
        ++field;
    rs.cur_field = field;

    if (e.code == right_pressed) edit_current(rs, e);
    rs.update_cursor();
    // A left press on a tone cell does nothing more than mark the data edited.
    if (e.code == left_pressed && field != 1 && field != 4) rs.chan[rs.cur_chan].edit(e);
}

} // namespace

void RadioSys::process_event(zEvent& e) {
    if (e.kind == ev_key)
        key_event(*this, e);
    else if (e.kind == ev_mouse)
        mouse_event(*this, e);
}

// The channel list: six rows under two heading lines in the lower half of
// the main screen, with a cursor on one cell.
#include "screens/channels/channel_list.h"

#include "editors/sedit.h"
#include "screens/help/help.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"
#include "tui/waits.h"

#include <string_view>

namespace {

constexpr int heading_row = 10;

constexpr std::string_view heading[2] = {
    "                              DECODERS                      ENCODERS            ",
    "        CH#      RX FREQ     CTCSS   DCS       TX FREQ     CTCSS   DCS          ",
};
static_assert(heading[0].size() == 80 && heading[1].size() == 80);

} // namespace

namespace channel_list {

void title(const Settings& settings) {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    con.set_attr(uint8_t(settings.menu_atr[1]));
    for (int r = 0; r < 2; ++r) {
        con.set_write_pos(heading_row + r, 0);
        for (char ch : heading[r])
            con.write_char(uint8_t(ch));
    }
    zEQ.showmouse();
}

void draw_page(const RadioSys& rs, const Settings& settings) {
    for (int i = 0; i < channel_count; ++i)
        disp_chan(rs, i, settings);
    update_cursor(rs);
}

void disp_chan(const RadioSys& rs, int i, const Settings& settings) {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    con.set_attr(uint8_t(settings.channel_atr[1]));
    con.set_write_pos(channel_list_row + i, 0);
    draw(rs.chan[size_t(i)], i, settings);
    zEQ.showmouse();
}

void update_cursor(const RadioSys& rs) {
    platform::Console& con = platform::console();
    con.cursor_to(channel_list_row + rs.cur_chan - rs.top_chan, rs.field_col[rs.cur_field - 1]);
    con.refresh();
}

void cursor_up(RadioSys& rs) {
    if (rs.cur_chan > 0) --rs.cur_chan;
    update_cursor(rs);
}

void cursor_down(RadioSys& rs) {
    if (rs.cur_chan < channel_count - 1) ++rs.cur_chan;
    update_cursor(rs);
}

void help(const RadioSys& rs) {
    ::help.display(99 + rs.cur_field);
}

namespace {

// Hands the event to the channel under the cursor and redraws its row; a
// frequency editor left with Up or Down takes the cursor along.
void edit_current(Document& doc, const Settings& settings, zEvent& e) {
    RadioSys& rs = doc.globals;
    const int16_t result = edit(doc, settings, rs.chan[size_t(rs.cur_chan)], e);
    disp_chan(rs, rs.cur_chan, settings);
    if (result == sedit_up)
        cursor_up(rs);
    else if (result == sedit_down)
        cursor_down(rs);
}

bool dcs_column(int field) {
    return field == 3 || field == 6;
}

void key_event(Document& doc, const Settings& settings, zEvent& e) {
    RadioSys& rs = doc.globals;
    switch (uint16_t(e.code)) {
    case key::f3:
        if (dcs_column(rs.cur_field)) {
            edit(doc, settings, rs.chan[size_t(rs.cur_chan)], e);
            disp_chan(rs, rs.cur_chan, settings);
        }
        return;
    case key::up:
        cursor_up(rs);
        return;
    case key::down:
        cursor_down(rs);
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
        edit_current(doc, settings, e);
        break;
    }
    update_cursor(rs);
}

void mouse_event(Document& doc, const Settings& settings, zEvent& e) {
    RadioSys& rs = doc.globals;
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

    if (e.code == right_pressed) edit_current(doc, settings, e);
    update_cursor(rs);
    // A left press on a tone cell does nothing more than mark the data edited.
    if (e.code == left_pressed && field != 1 && field != 4)
        edit(doc, settings, rs.chan[size_t(rs.cur_chan)], e);
}

} // namespace

void process_event(Document& doc, const Settings& settings, zEvent& e) {
    if (e.kind == ev_key)
        key_event(doc, settings, e);
    else if (e.kind == ev_mouse)
        mouse_event(doc, settings, e);
}

} // namespace channel_list

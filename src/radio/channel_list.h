// The channel list: six rows under two heading lines in the lower half of
// the main screen, with a cursor on one cell, and the editing of the cell
// under it.
#pragma once

#include "model/channels.h"

#include <cstdint>

struct zEvent;

// Screen row of channel 1 in the channel list; the others follow.
inline constexpr int channel_list_row = 13;

namespace channel_list {

void title();
void draw_page(const RadioSys& rs);
void disp_chan(const RadioSys& rs, int i);
void update_cursor(const RadioSys& rs);
void cursor_up(RadioSys& rs);
void cursor_down(RadioSys& rs);
// The help topic of the column under the cursor.
void help(const RadioSys& rs);
// A key or a mouse action on the list.
void process_event(RadioSys& rs, zEvent& e);

// One row of the list, at the console's write position.
void draw(const Channel& c, int i);
// One key or mouse action on the cell under the cursor of rs, in the
// channel c of rs.
int16_t edit(RadioSys& rs, Channel& c, zEvent& e);

} // namespace channel_list

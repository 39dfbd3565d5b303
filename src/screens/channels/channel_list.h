// The channel list: six rows under two heading lines in the lower half of
// the main screen, with a cursor on one cell, and the editing of the cell
// under it.
#pragma once

#include "model/channels.h"
#include "model/document.h"
#include "model/settings.h"

#include <cstdint>

struct zEvent;

// Screen row of channel 1 in the channel list; the others follow.
inline constexpr int channel_list_row = 13;

namespace channel_list {

void title(const Settings& settings);
void draw_page(const RadioSys& rs, const Settings& settings);
void disp_chan(const RadioSys& rs, int i, const Settings& settings);
void update_cursor(const RadioSys& rs);
void cursor_up(RadioSys& rs);
void cursor_down(RadioSys& rs);
// The help topic of the column under the cursor.
void help(const RadioSys& rs);
// A key or a mouse action on the list of doc.
void process_event(Document& doc, const Settings& settings, zEvent& e);

// One row of the list, at the console's write position.
void draw(const Channel& c, int i, const Settings& settings);
// One key or mouse action on the cell under the list's cursor, in the
// channel c of doc.
int16_t edit(Document& doc, const Settings& settings, Channel& c, zEvent& e);

} // namespace channel_list

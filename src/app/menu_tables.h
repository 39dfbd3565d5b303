// The main screen's menu content: the menu bar, the four pull-down menus
// with their comments and hot letters, which options can be chosen, the keys
// that open each menu, and the main area and message line.
#pragma once

#include "model/settings.h"
#include "tui/bitvec.h"
#include "tui/mensys.h"
#include "tui/menu.h"
#include "tui/screen.h"

#include <array>

extern const std::array<const char*, 4> mbar_opts;
extern const std::array<int, 4> mbar_hot;
extern const zMenuData mbarP3;

extern const std::array<const char*, 6> file_opts, file_cmts;
extern const std::array<int, 6> file_hot;
extern const zMenuData file_menu;

extern const std::array<const char*, 2> edit_opts, edit_cmts;
extern const std::array<int, 2> edit_hot;
extern const zMenuData data_menu;

extern const std::array<const char*, 2> radio_opts, radio_cmts;
extern const std::array<int, 2> radio_hot;
extern const zMenuData radio_menu;

extern const std::array<const char*, 2> help_opts, help_cmts;
extern const std::array<int, 2> help_hot;
extern const zMenuData help_menu;

// Enabled options (bit n - 1 for option n); the program never changes them.
extern zBitVec16 file_act, edit_actP3, radio_act, help_act;

// In menu order, FILES to HELP.
extern std::array<zBitVec*, 4> acceptP3;
extern const std::array<const zMenuData*, 4> menus;
extern const std::array<int, 4> initkeys; // Alt+F, Alt+E, Alt+R, Alt+H

// The frame's areas in the colours of `settings`: the main area (rows 1 to
// 23, columns 0 to 78), the message line (row 24) and the menu bar.
zScreenSpec scr_spec(const Settings& settings);
zScreenSpec msg_spec(const Settings& settings);
zMenSysSpec menu_specP3(const Settings& settings);

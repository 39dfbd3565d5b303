/*
 * Holds the texts, hot letters, enabled sets and opening keys of the menus, and pairs them with
 * the colours of the settings for the main screen's frame. The arrays of one menu run in parallel:
 * option n has its text, comment and hot letter at index n - 1. The command codes in tavo.cpp are
 * built from these positions, menu number x 256 + option number, so moving an entry here means
 * changing its code there.
 */
#include "app/menu_tables.h"

#include "model/settings.h"

// Everything here is constant-initialised, so the tables are ready before any
// dynamic initialisation looks at them.

namespace {
constexpr char separator[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"; // nine single lines
} // namespace

constinit const std::array<const char*, 4> mbar_opts = {" FILES", " EDIT", " RADIO", " HELP"};
constinit const std::array<int, 4> mbar_hot = {'F', 'E', 'R', 'H'};
// The bar has no comment texts, hence the null pointer. The count comes from the texts alone, so
// the hot letters must be kept to the same length.
constinit const zMenuData mbarP3 = {int(mbar_opts.size()), mbar_opts.data(), nullptr,
                                    mbar_hot.data()};

constinit const std::array<const char*, 6> file_opts = {"OPEN",  "SAVE",    separator,
                                                        "PRINT", separator, "EXIT"};
// The empty strings hold the places of the separators, so PRINT's comment stays at index 3.
constinit const std::array<const char*, 6> file_cmts = {"  Load screen data from disk",
                                                        "  Save screen data to disk",
                                                        "",
                                                        "  Print Parameters",
                                                        "",
                                                        "  Return to DOS"};
// 0 stands where a separator has no hot letter. Separators count as options: PRINT is the fourth,
// which gives 0x104, and EXIT the sixth, 0x106.
constinit const std::array<int, 6> file_hot = {'O', 'S', 0, 'P', 0, 'E'};
constinit const zMenuData file_menu = {int(file_opts.size()), file_opts.data(), file_cmts.data(),
                                       file_hot.data()};

constinit const std::array<const char*, 2> edit_opts = {"SETTING", "HARDWARE"};
constinit const std::array<const char*, 2> edit_cmts = {"  Computer setting",
                                                        "  Hardware dependent data"};
constinit const std::array<int, 2> edit_hot = {'S', 'H'};
constinit const zMenuData data_menu = {int(edit_opts.size()), edit_opts.data(), edit_cmts.data(),
                                       edit_hot.data()};

constinit const std::array<const char*, 2> radio_opts = {"UPLOAD", "DOWNLOAD"};
constinit const std::array<const char*, 2> radio_cmts = {"  Read data from radio",
                                                         "  Program radio with data"};
constinit const std::array<int, 2> radio_hot = {'U', 'D'};
constinit const zMenuData radio_menu = {int(radio_opts.size()), radio_opts.data(),
                                        radio_cmts.data(), radio_hot.data()};

constinit const std::array<const char*, 2> help_opts = {"INFO", "OTHER"};
constinit const std::array<const char*, 2> help_cmts = {"  Information on TAVO",
                                                        "  TAVO Help Overview"};
constinit const std::array<int, 2> help_hot = {'I', 'O'};
constinit const zMenuData help_menu = {int(help_opts.size()), help_opts.data(), help_cmts.data(),
                                       help_hot.data()};

// The separators (options 3 and 5) cannot be chosen.
constinit zBitVec16 file_act{0x2B};
// 0x3 sets bits 0 and 1, so both options can be chosen.
constinit zBitVec16 edit_actP3{0x3};
constinit zBitVec16 radio_act{0x3};
constinit zBitVec16 help_act{0x3};

// Must stay in step with `menus` and `initkeys`: index 0 is FILES in all three.
constinit std::array<zBitVec*, 4> acceptP3 = {&file_act, &edit_actP3, &radio_act, &help_act};
constinit const std::array<const zMenuData*, 4> menus = {&file_menu, &data_menu, &radio_menu,
                                                         &help_menu};
// PC key codes with the scan code in the high byte and no character in the low one.
constinit const std::array<int, 4> initkeys = {0x2100, 0x1200, 0x1300, 0x2300};

// Row, column, height and width: 23 rows from row 1 end at row 23, just above the message line,
// and 79 columns from 0 end at column 78.
zScreenSpec scr_spec(const Settings& settings) {
    return {1, 0, 23, 79, settings.main_atr};
}
zScreenSpec msg_spec(const Settings& settings) {
    return {24, 0, 1, 80, settings.msg_atr};
}
// The tables pointed to have static storage, so they outlast every frame tavo() builds from them.
zMenSysSpec menu_specP3(const Settings& settings) {
    return {&mbarP3, settings.menu_atr, acceptP3.data(), menus.data(), initkeys.data()};
}

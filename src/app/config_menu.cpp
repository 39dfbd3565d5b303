/*
 * Runs the configuration menu, which switches the display type and the COM and LPT ports in the
 * caller's Settings. The menu reads its rows through pointers into one writable text table, so
 * each change goes first to Settings, then through gen_menu into the row text, then to the screen
 * by a refresh.
 */
#include "app/config_menu.h"

#include "app/config.h"
#include "app/menu_tables.h"
#include "screens/help/help.h"
#include "model/settings.h"
#include "tui/menu.h"
#include "tui/screen.h"

#include <array>
#include <cstdio>

constinit zBitVec16 config_allowed{0x7};

namespace {

constexpr int option_count = 3;
constexpr int value_at = 10;
constexpr int text_size = 16;
constexpr int vdu_option = 1, com_option = 2, lpt_option = 3;
// Space on an option answers the option + 20; help topics run from 60.
constexpr int space_answer = 20, first_topic = 59;

using option_text = std::array<char, text_size + 1>;
std::array<option_text, option_count> config_text = {{
    {"VDU TYPE  COLOR "},
    {"COM PORT        "},
    {"LPT PORT        "},
}};

// These pointers are taken once, so config_text must be rewritten in place and never moved.
const std::array<const char*, option_count> config_opts = {
    config_text[0].data(), config_text[1].data(), config_text[2].data()};
constexpr std::array<const char*, option_count> config_cmts = {"  Configure Screen Colors",
                                                               "  Set COM port to COM1 or COM2",
                                                               "  Set LPT port to LPT1 or LPT2"};

const zMenuData config_menu = {option_count, config_opts.data(), config_cmts.data(), nullptr};

} // namespace

void gen_menu(const Settings& settings, int option) {
    if (option < 1 || option > option_count) return;
    char* value = config_text[size_t(option - 1)].data() + value_at;
    // 16 + 1 - 10 = 7 bytes: six characters of value and the closing zero.
    const size_t room = text_size + 1 - value_at;
    switch (option) {
    case vdu_option:
        std::snprintf(value, room, "%-6s", settings.vdu_type == 0 ? "COLOR" : "MONO");
        break;
    case com_option:
        std::snprintf(value, room, "COM%d", (settings.com_port & 1) + 1);
        break;
    case lpt_option:
        std::snprintf(value, room, "LPT%d", (settings.lpt & 1) + 1);
        break;
    }
}

int configure(Settings& settings) {
    zScreenArea msg(msg_spec(settings));
    const int16_t vdu_at_start = settings.vdu_type;
    for (int option = 1; option <= option_count; ++option)
        gen_menu(settings, option);
    {
        zMenu menu(6, 20, settings.menu1_atr, &config_allowed, &config_menu, &msg);
        menu.title("CONFIGURATION");
        for (;;) {
            const int answer = menu.select();
            if (answer == ev_cancelled || answer == ev_interrupted) break;
            if (answer <= 0) continue;
            if (answer & 0x80) {
                // Option 1 with the 0x80 bit set is 0x81, which gives topic 1 + 59 = 60.
                help.display((answer & 0x7F) + first_topic);
            } else {
                switch (answer) {
                case vdu_option + space_answer:
                    // The flip relies on the type being 0 or 1, as read_config ensures; the new
                    // type's built-in colours replace all twelve sets.
                    settings.vdu_type = int16_t(1 - settings.vdu_type);
                    load_defaults(settings, settings.vdu_type);
                    break;
                case com_option + space_answer:
                    settings.com_port = int16_t(1 - settings.com_port);
                    break;
                case lpt_option + space_answer:
                    settings.lpt = int16_t(1 - settings.lpt);
                    break;
                default:
                    break;
                }
            }
            // Answer 22 redraws row 2; a help answer such as 0x81 becomes 109, which gen_menu
            // ignores as out of range.
            gen_menu(settings, answer > space_answer ? answer - space_answer : answer);
            menu.refresh();
        }
    }
    // Only the display type at the end counts: port changes stay in Settings, as TAVO.CFG has no
    // place for them, and return 0.
    if (settings.vdu_type == vdu_at_start) return 0;
    write_config(settings);
    return 1;
}

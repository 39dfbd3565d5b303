/*
 * Shows the radio image as rows of sixteen hex bytes until the user leaves. dump_data() owns the
 * box and calls dump_page() in a loop; each call draws the bytes and blocks for a key or a mouse
 * release. Only -1 ends the loop, so the answers 0 and 1 both redraw from byte 0.
 */
#include "screens/transfers/dump.h"

#include "model/image.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "tui/box.h"
#include "tui/eq.h"

namespace {
constexpr int bytes_per_row = 16;
} // namespace

int dump_page(zBox& box, std::span<const uint8_t, eeprom_size> image, int first) {
    box.rowcol(1, 0);
    box.puts(" ADDR   +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F ");
    for (int i = first; i < int(eeprom_size); ++i) {
        if (i % bytes_per_row == 0) {
            box.rowcol(i / bytes_per_row + 3, 2);
            box.printf("%dX    ", i / bytes_per_row);
        }
        box.printf("%02X ", image[size_t(i)]);
    }
    // On the bottom frame line, below the last inside row.
    box.rowcol(9, 30);
    box.puts(" Press 'ESC' to Exit ");

    for (;;) {
        const zEvent e = zEQ.get(ev_all, 1);
        if (e.kind == ev_mouse) {
            if (e.code == right_released) return -1;
            if (e.code == left_released) return 0;
        } else if (e.kind == ev_key) {
            switch (uint16_t(e.code)) {
            case key::esc:
                return -1;
            case key::up:
            case key::pgup:
                return 1;
            default:
                return 0;
            }
        }
    }
}

void dump_data(std::span<const uint8_t, eeprom_size> image, const Settings& settings) {
    platform::Console& con = platform::console();
    const platform::Console::CursorState cursor = con.cursor_state();
    {
        zBox box(7, 10, 11, 58, settings.menu3_atr, 1);
        box.focus(3, 2); // the dump's first line
        for (;;) {
            box.title(" Radio EEPROM Data ");
            if (dump_page(box, image, 0) == -1) break;
        }
    }
    // Comes after the inner block, so that the box is already gone when the cursor is put back.
    con.restore_cursor(cursor);
}

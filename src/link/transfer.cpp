#include "link/transfer.h"

#include "app/settings.h"
#include "link/radio.h"
#include "link/waits.h"
#include "platform/console.h"
#include "tui/box.h"
#include "tui/eq.h"
#include "tui/notice.h"

bool port_ready() {
    if (init_port() == 0) return true;
    zNotice notice(8, 20, warning_atr, "PROBLEM WITH COM PORT", 1);
    notice.wait();
    return false;
}

bool operator_ready(int row, const signed char* attrs, const std::array<const char*, 3>& lines) {
    zBox steps(row, 16, 5, 47, attrs, 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        steps.rowcol(i, 1);
        steps.puts(lines[size_t(i)]);
    }
    int esc = 0;
    waitSpcKey(&esc);
    return esc == 0;
}

void show_success(zBox& box, int row, const signed char* attrs) {
    // Straight into the cell: the box's own output skips control characters,
    // and 0x02 is wanted for its glyph.
    box.update(row, spinner_column + 1, platform::make_cell(success_face, uint8_t(attrs[1])));
    zEQ.set_timer(36);
    l_wait();
}

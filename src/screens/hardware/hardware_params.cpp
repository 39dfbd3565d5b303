// The hardware values of the main screen's header.
#include "screens/hardware/hardware_screen.h"

#include "platform/console.h"
#include "text/format.h"
#include "tui/eq.h"

#include <cstdarg>

namespace {

// Formatted text at a screen position in the console's current attribute.
void put_at(int row, int col, const char* format, ...) __attribute__((format(printf, 3, 4)));
void put_at(int row, int col, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatted(format, args);
    va_end(args);
    platform::Console& con = platform::console();
    con.set_write_pos(row, col);
    for (const char c : text)
        con.write_char(uint8_t(c));
}

} // namespace

void disp_params(const Hardware& hw) {
    zEQ.hidemouse();
    put_at(6, 13, "%-13s", freq_opt[hw.band & 1]);
    put_at(7, 13, "%-12s", band_range[hw.band & 1]);
    put_at(4, 40, "%-7s", spc_str[hw.spacing & 1]);
    put_at(5, 40, "%4.1fMHZ", hw.if_freq);
    put_at(6, 40, "%-7s", pre_str[hw.prescaler & 1]);
    put_at(7, 40, "%-8s", xtal_str[hw.ref_osc & 1]);
    zEQ.showmouse();
}

#include "link/transfer.h"

#include "link/radio.h"
#include "model/settings.h"
#include "platform/console.h"
#include "tui/box.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/screen.h"
#include "tui/waits.h"

#include <string>

namespace {

constexpr const char* message_indent = "  ";
// The message line's last column stays empty: writing it would scroll the line.
constexpr size_t message_room = platform::screen_cols - 1 - 2;

// The reason as the message line can hold it: control bytes of the device's
// name made visible, and a long name cut at its front, so the cause at the
// end is always seen.
std::string for_message_line(const std::string& reason) {
    std::string text;
    for (const char c : reason)
        text += uint8_t(c) < 0x20 || c == 0x7F ? '?' : c;
    if (text.size() > message_room) text = "..." + text.substr(text.size() - (message_room - 3));
    return message_indent + text;
}

} // namespace

bool port_ready(const Settings& settings) {
    const platform::PortReason reason =
        init_port(settings.com_port, platform::com_device(settings.com_port));
    if (!reason) return true;
    // Saved and put back, so the screen's own message returns with the box gone.
    zScreenArea line(platform::screen_rows - 1, 0, 1, platform::screen_cols, settings.msg_atr, 1);
    line.rowcol(0, 0);
    line.cleareol();
    line.puts(for_message_line(platform::describe(reason)).c_str());
    zNotice notice(8, 20, settings.warning_atr, "PROBLEM WITH COM PORT", 1);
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

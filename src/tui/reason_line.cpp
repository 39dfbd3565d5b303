#include "tui/reason_line.h"

#include "platform/console.h"

#include <cstdint>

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

zReasonLine::zReasonLine(const std::string& reason, const signed char* attrs) {
    if (reason.empty()) return;
    line_ = std::make_unique<zScreenArea>(platform::screen_rows - 1, 0, 1, platform::screen_cols,
                                          attrs, 1);
    line_->rowcol(0, 0);
    line_->cleareol();
    line_->puts(for_message_line(reason).c_str());
}

void show_reason(const std::string& reason, const signed char* attrs) {
    if (reason.empty()) return;
    zScreenArea line(platform::screen_rows - 1, 0, 1, platform::screen_cols, attrs);
    line.rowcol(0, 0);
    line.cleareol();
    line.puts(for_message_line(reason).c_str());
}

#include "screens/files/device_error_dialog.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "tui/criterr.h"
#include "tui/reason_line.h"
#include "tui/waits.h"

#include <cctype>
#include <cstdio>
#include <cstring>

const std::array<const char*, 13> drive_error_messages = {
    "WRITE PROTECTED", "NO SUCH DRIVE", "NOT READY",          "UNKNOWN COMMAND",  "DATA ERROR",
    "BAD REQ",         "SEEK ERROR",    "UNKNOWN MEDIA TYPE", "SECTOR NOT FOUND", "OUT OF PAPER",
    "WRTIE FAULT",     "READ FAULT",    "GENERAL FAILURE"};

namespace {
constexpr signed char no_colours[6] = {};
} // namespace

const signed char* crit_err_atr = no_colours;
const signed char* crit_err_msg_atr = no_colours;

namespace {

// The box covers rows 8 to 11, columns 26 to 52; its shadow one more row and
// column. The screen under both is kept here, so the dialog needs no memory.
constexpr int box_top = 8, box_left = 26, box_bottom = 11, box_right = 52;
constexpr int box_width = box_right - box_left + 1;
constexpr int save_bottom = box_bottom + 1, save_right = box_right + 1;
constexpr uint8_t shadow_attr = 0x07;

std::array<platform::cell_t, (save_bottom - box_top + 1) * (save_right - box_left + 1)> saved;

// Codes DOS may pass beyond the table (sharing, lock violations...).
constexpr const char* other_error = "GENERAL FAILURE";

void fill(platform::Console& con, int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            con.write_cell(r, c, platform::make_cell(' ', attr));
}

void write(platform::Console& con, int row, int col, const char* text, uint8_t attr) {
    con.set_attr(attr);
    con.set_write_pos(row, col);
    for (; *text; ++text)
        con.write_char(uint8_t(*text));
}

// Shows the box over the screen until R or C is pressed, answers the key and
// puts back the cells it covered.
int ask(platform::Console& con, int drive, int code) {
    const uint8_t normal = uint8_t(crit_err_atr[1]);
    const uint8_t high = uint8_t(crit_err_atr[2]);
    con.copy_out(box_top, box_left, save_bottom, save_right, saved.data());
    fill(con, box_top, box_left, box_bottom, box_right, normal);
    fill(con, box_top + 1, save_right - 1, save_bottom, save_right, shadow_attr);
    fill(con, box_bottom, box_left + 1, save_bottom, box_right, shadow_attr);
    con.draw_frame(0, box_top, box_left, box_bottom - box_top + 1, box_width, normal);

    if (drive != 0) {
        char title[24];
        std::snprintf(title, sizeof title,
                      "\xB5"
                      "DRIVE ERROR (%c:)"
                      "\xC6",
                      std::toupper(static_cast<unsigned char>(drive)));
        write(con, box_top, 30, title, normal);
    }
    const char* text = code >= 0 && code < int(drive_error_messages.size())
                           ? drive_error_messages[code]
                           : other_error;
    write(con, box_top + 1, box_left + (box_width - int(std::strlen(text))) / 2, text, normal);
    write(con, box_top + 2, 32, "R", high);
    write(con, box_top + 2, 33, "ETRY or ", normal);
    write(con, box_top + 2, 41, "C", high);
    write(con, box_top + 2, 42, "ANCEL", normal);
    const platform::Console::CursorState cursor = con.cursor_state();
    con.focus_to(box_top + 2, 32); // the first answer
    int answer;
    for (;;) {
        chirp();
        const int ch = std::toupper(con.read_key() & 0x7F);
        if (ch == 'R' || ch == 'C') {
            answer = ch;
            break;
        }
    }
    con.copy_in(box_top, box_left, save_bottom, save_right, saved.data());
    con.restore_cursor(cursor);
    return answer;
}

} // namespace

int crit_err_handler(int drive, int, int code, const char* reason) {
    platform::Console& con = platform::console();
    const uint8_t attr_before = con.attr();
    const int row_before = con.write_row(), col_before = con.write_col();

    con.mouse_hide();
    int answer;
    {
        // The message line is put back after the box, as it was shown before it.
        const zReasonLine why(reason ? reason : "", crit_err_msg_atr);
        answer = ask(con, drive, code);
    }
    con.set_attr(attr_before);
    con.set_write_pos(row_before, col_before);
    con.mouse_show();
    if (answer == 'R') return platform::answer_retry;
    crit_err_flag = int16_t(code);
    return platform::answer_fail;
}

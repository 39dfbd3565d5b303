/*
 * Keeps an editable text and a 35-column picture of it. set() and edit() change the text and then
 * run layout(), which rebuilds the picture, the offset between text index and column, and the
 * cursor's lower limit. draw(), place_cursor() and cursor_at_column() rely on those values, so a
 * change to the text must be followed by layout(). set() leaves the drawing to its caller, while
 * edit() redraws and places the screen cursor itself.
 */
#include "screens/files/path.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"

#include <algorithm>

namespace {
constexpr const char* ellipsis = "...";
constexpr int ellipsis_length = 3;
// The tail is looked for from this many columns before the end.
constexpr int tail_reach = Path::width - 6;
} // namespace

Path::Path(int row, int col, uint8_t normal, uint8_t active)
    : row_(row), col_(col), normal_(normal), active_(active) {}

void Path::set(const std::string& text) {
    text_ = text;
    cursor_ = int(text_.size());
    layout();
}

void Path::layout() {
    const int len = int(text_.size());
    if (len < width) {
        display_ = text_;
        edit_start_ = offset_ = 0;
    } else {
        // The head is the root "/"; a text that does not start there (a
        // relative path typed in) shows no head, so the line never exceeds
        // the width.
        const size_t slash = text_.find('/');
        // head is 1 for "/usr" and 3 for "C:/x", whose slash is at index 2; 3 + 3 + 29 columns
        // then fill the width exactly.
        const int head = slash != std::string::npos && slash < 3 ? int(slash) + 1 : 0;
        const int from = len - tail_reach;
        const size_t next = text_.find('/', size_t(from));
        // Starting at a slash keeps the first name shown whole. A 40-character text gives from =
        // 11: with the next slash at 15 the tail starts there, with none it is cut at 11.
        const int tail = next == std::string::npos ? from : int(next);
        display_ = text_.substr(0, size_t(head)) + ellipsis + text_.substr(size_t(tail));
        // The tail's first character is not editable either.
        edit_start_ = head + ellipsis_length + 1;
        // With head 1 and tail 15 the offset is 11 and edit_start_ is 5, so first_editable() is
        // 16, just past the tail's slash.
        offset_ = tail - (head + ellipsis_length);
    }
    // An insertion near the front can take the text to 35 characters and hide the cursor's place;
    // the cursor then moves forward into the tail.
    cursor_ = std::clamp(cursor_, std::min(first_editable(), len), len);
}

void Path::draw(bool active) const {
    platform::Console& con = platform::console();
    const uint8_t attr = active ? active_ : normal_;
    zEQ.hidemouse();
    for (int i = 0; i < width; ++i) {
        const char ch = i < int(display_.size()) ? display_[size_t(i)] : ' ';
        con.write_cell(row_, col_ + i, platform::make_cell(uint8_t(ch), attr));
    }
    zEQ.showmouse();
}

void Path::place_cursor() const {
    platform::console().cursor_to(row_, col_ + cursor_ - offset_);
}

void Path::cursor_at_column(int column) {
    cursor_ = std::clamp(column + offset_, std::min(first_editable(), int(text_.size())),
                         int(text_.size()));
}

void Path::edit(uint16_t key) {
    platform::Console& con = platform::console();
    const int len = int(text_.size());
    const int start = std::min(first_editable(), len);
    switch (key) {
    case key::backspace:
    case 0x0008:
        if (cursor_ > start) text_.erase(size_t(--cursor_), 1);
        break;
    case key::del:
        if (cursor_ < len) text_.erase(size_t(cursor_), 1);
        break;
    case key::left:
        if (cursor_ > start) --cursor_;
        break;
    case key::right:
        if (cursor_ < len) ++cursor_;
        break;
    case key::home:
    case key::ctrl_left:
        cursor_ = start;
        break;
    case key::end:
    case key::ctrl_right:
        cursor_ = len;
        break;
    case key::ins:
        insert_ = !insert_;
        break;
    case key::ctrl_home:
    case key::ctrl_end:
        break;
    default: {
        const int ch = key & 0xFF;
        // A full text refuses overwriting as well as inserting.
        if (ch < 0x20 || ch > 0x7E || len >= max_length) {
            con.beep();
            break;
        }
        // At the end there is no character to overwrite, so typing appends in either mode.
        if (insert_ || cursor_ == len)
            text_.insert(size_t(cursor_), 1, char(ch));
        else
            text_[size_t(cursor_)] = char(ch);
        ++cursor_;
        break;
    }
    }
    layout();
    draw(true);
    place_cursor();
}

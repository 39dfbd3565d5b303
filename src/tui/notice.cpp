#include "tui/notice.h"

#include "tui/eq.h"
#include "tui/modal.h"

#include <algorithm>
#include <cstring>

int zNotice::maxw = 0;

namespace {

// The height is worked out before the width, which uses the maxw it leaves.
zRectangle notice_rectangle(int row, int col, const char* text) {
    const int height = zNotice::howhigh(text);
    return zRectangle(row, col, height, zNotice::howwide());
}

} // namespace

zNotice::zNotice(int at_row, int at_col, const signed char* attrs, const char* text,
                 int shadow_flag)
    : zRectangle(notice_rectangle(at_row, at_col, text)) {
    init(attrs, 1, shadow_flag);
    if (status != 0) return;

    zEQ.hidemouse();
    box(attrs[0], 0, 0, last_row + 1, last_col + 1);

    // The text runs from one blank column inside the left frame line; its
    // longest line ends one blank column before the right one.
    const zRectangle whole = *this;
    top = uint8_t(top + 1);
    left = uint8_t(left + 2);
    right = uint8_t(right - 1);
    last_col = uint8_t(last_col - 3);
    rowcol(0, 0);
    puts(text ? text : "");
    static_cast<zRectangle&>(*this) = whole;
    focus(1, 2); // the start of the text, while the notice is up
    active = 1;
    zEQ.showmouse();
}

int zNotice::howhigh(const char* text) {
    if (text == nullptr) text = "";
    int feeds = 0;
    int longest = 0;
    int run = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            ++feeds;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    maxw = longest;
    return feeds + 3;
}

int zNotice::howwide() {
    return maxw + 4;
}

void zNotice::wait() {
    zEQ.hidemouse();
    run_modal(*this, [](int answer) { return answer == ev_used; });
    zEQ.showmouse();
}

int zNotice::process_event(zEvent& e, int&) {
    if (e.kind == ev_key) return ev_used;
    if (e.kind == ev_mouse && (e.code == left_pressed || e.code == right_pressed)) return ev_used;
    return ev_not_mine;
}

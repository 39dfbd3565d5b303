/*
 * Opens a help file and shows one topic at a time in a box that scrolls. open() drops whatever was
 * open, has the file object find the help and its index, and turns each failure into a message.
 * display() owns the line buffer for the length of one call; view() fills it through find() and
 * read(), then runs the event loop, which changes top and has page() and mark_frame() redraw.
 * Those two rely on the window, lines and top that view() has set.
 */
#include "screens/help/help.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/scroll.h"

#include <algorithm>
#include <new>

Help help;

namespace {

// The constructor's own messages come before the colour sets matter.
const signed char help_notice_atr[6] = {0x00, 0x07, 0x0F, 0x07, 0x0F, 0};

void tell(const signed char* attrs, const char* text, int row = 10, int col = 25) {
    zNotice box(row, col, attrs, text, 1);
    box.wait();
}

} // namespace

Help::Help() : atr(help_notice_atr) {}

Help::Help(const char* name, const signed char* attrs) : Help() {
    open(name, attrs);
}

Help::~Help() = default;

void Help::reset() {
    file.close();
    top = 0;
    window.reset();
    text.reset();
}

void Help::open(const char* name, const signed char* attrs) {
    reset();
    // Only the pointer is kept, so the caller's colour set must live as long as it is in use here.
    atr = attrs ? attrs : help_notice_atr;
    {
        zScreenArea screen(0, 0, platform::screen_rows, platform::screen_cols, help_notice_atr);
        screen.cleareop();
        screen.cursor(0, 0);
    }
    // The comparison with 1 is needed: make_new_indx() reports failure as -1, which would convert
    // to true.
    switch (file.open(name, [this](const char* index) { return make_new_indx(index) == 1; })) {
    case HelpFile::Opening::opened:
        break;
    case HelpFile::Opening::not_found: {
        const std::string message = "SORRY, NO HELP FILE AVAILABLE\nCHECK YOUR DISTRIBUTION DISK\n"
                                    "     FOR '" +
                                    HelpFile::file_name_for(name) + "'";
        tell(help_notice_atr, message.c_str());
        break;
    }
    case HelpFile::Opening::cannot_open:
        tell(help_notice_atr, "PROBLEM OPENING HELP FILE");
        break;
    case HelpFile::Opening::cannot_build_index:
        tell(help_notice_atr, "CANNOT BUILD HELP");
        break;
    case HelpFile::Opening::cannot_open_index:
        tell(help_notice_atr, "CANNOT OPEN HELP FILE");
        break;
    }
}

int Help::make_new_indx(const char* name) {
    zNotice building(11, 30, help_notice_atr, "BUILDING HELP\nPLEASE WAIT", 1);
    if (!file.write_index(name)) {
        tell(help_notice_atr, "CANNOT CREATE HELP INDEX");
        return -1;
    }
    return 1;
}

// Without a buffer the answer is 0, the same count that view() reports as a failed read.
int Help::read(int32_t offset) {
    return text ? file.read(offset, *text) : 0;
}

void Help::page(int16_t first) {
    if (!window || !text) return;
    window->rowcol(0, 0);
    window->cleareop();
    int line = first;
    // Stopping at lines keeps text left beyond the topic's end out of the window; the rows of a
    // short page stay as cleared.
    for (int row = 0; row < window_rows && line < lines; ++row, ++line) {
        window->rowcol(row, 0);
        // The line goes through "%s" so that a percent sign in the help text is not taken for a
        // format.
        window->printf("%s", (*text)[size_t(line)].data());
    }
}

void Help::display(int topic) {
    if (!file.available()) {
        tell(atr, "SORRY, NO HELP FILE AVAILABLE");
        return;
    }
    // The buffer and the window go on every way out.
    struct Release {
        // Declared before the allocation, so it also covers the returns inside view(), whichever
        // message was shown.
        Help& h;
        ~Release() {
            h.window.reset();
            h.text.reset();
        }
    } release{*this};
    // The nothrow form yields null when memory runs out, which the test below turns into a message
    // instead of an exception.
    text.reset(new (std::nothrow) HelpFile::Text);
    if (!text) {
        tell(atr, "SORRY, NOT ENOUGH MEMORY FOR HELP");
        return;
    }
    view(topic);
}

void Help::view(int topic) {
    const int32_t offset = find(topic);
    if (offset < 0) {
        tell(atr, "INVALID HELP INDEX");
        return;
    }
    lines = int16_t(read(offset));
    if (lines == 0) {
        tell(atr, "SORRY, SOFTWARE BUG READING HELP");
        return;
    }

    // The box keeps the cursor position it found and puts it back on closing.
    window = std::make_unique<zBox>(5, 10, window_rows + 2, window_cols + 2, atr, 1);
    if (window->status_code() != 0) {
        window.reset();
        tell(atr, "SORRY, NOT ENOUGH MEMORY FOR HELP");
        return;
    }
    window->focus(0, 0); // the first line of text
    window->title("HELP");
    zScrollbar bar(zScrollSpec{6, 71, window_rows, atr}, 1);

    // A topic of 25 lines gives 15, the highest top that still fills all ten rows. When it is zero
    // or negative, the tests against it below block every step downwards.
    const int last_top = lines - window_rows; // negative when all lines fit
    top = 0;
    page(0);
    for (;;) {
        if (lines > window_rows) mark_frame();
        const int before = top;
        zEvent e = zEQ.get(ev_all, 1);
        int extra = zEQ.buttons;
        const int answer = bar.process_event(e, extra);
        if (answer == ev_cancelled) break;
        // The scroll bar sees each event first; a key is looked at here only when the bar did not
        // take it.
        if (answer == ev_not_mine && e.kind == ev_key) {
            const uint16_t k = uint16_t(e.code);
            if (k == key::esc) break;
            // Nine lines of ten, so one line carries over to the next page. With last_top 15, two
            // presses go from 0 to 9 and then to 15.
            if (k == key::pgdn && top < last_top) top = int16_t(std::min(top + 9, last_top));
            if (k == key::pgup && top > 0) top = int16_t(std::max(top - 9, 0));
            if (k == key::up && top > 0) --top;
            if (k == key::down && top < last_top) ++top;
        } else if (answer == sb_up && top > 0) {
            --top;
        } else if (answer == sb_down && top < last_top) {
            ++top;
        } else if (answer >= sb_vthumb && answer <= sb_vthumb + 100) {
            top = int16_t(std::max(0, (answer - sb_vthumb) * last_top / 100));
        }
        if (top != before || (answer >= sb_vthumb && answer <= sb_vthumb + 100)) page(top);
        // The condition also guards the division: with more than ten lines, last_top is at least
        // 1.
        if (lines > window_rows) bar.set(top * 100 / last_top);
    }
}

// "MORE" and an arrow on the frame where there is more text above or below.
void Help::mark_frame() {
    const int attr = uint8_t(atr[1]);
    // Without a mark the frame's own line is drawn again.
    const uint8_t line = platform::frame_glyph(atr[0], 5);
    const auto mark = [&](int row, bool more, uint8_t arrow) {
        static constexpr char word[] = "MORE ";
        for (int i = 0; i < 6; ++i) {
            // Five cells take "MORE " and the sixth the arrow. All six are written even without a
            // mark, which wipes one left from an earlier position.
            const uint8_t ch = !more ? line : i < 5 ? uint8_t(word[i]) : arrow;
            // Rows -1 and 10 of the inside are the frame's top and bottom.
            window->update(row, 49 + i, platform::make_cell(ch, uint8_t(attr)));
        }
    };
    mark(-1, top > 0, 0x1E);
    mark(window_rows, top < lines - window_rows, 0x1F);
}

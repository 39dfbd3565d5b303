/*
 * Builds the parts of the frame in a fixed order, stopping at the first that fails, and takes them
 * down with the menu bar first. source is the program's event loop: it takes an event from the
 * shared queue, offers it to the menus, then to the vertical and the horizontal bar, and returns
 * the first answer that is not ev_used or ev_not_mine. An event that nobody claims goes back to
 * the caller.
 */
#include "tui/ztui.h"

#include "platform/console.h"
#include "tui/eq.h"

#include <initializer_list>

namespace {
void fill_screen(uint8_t attr) {
    platform::Console& con = platform::console();
    for (int r = 0; r < con.rows(); ++r)
        for (int c = 0; c < con.cols(); ++c)
            con.write_cell(r, c, platform::make_cell(' ', attr));
}
} // namespace

// `text` is kept as a pointer, not copied, so it must outlive the frame. After construction the
// caller must check status(), since a failure leaves the later parts null.
zTUI::zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& menu_spec,
           const char* text, const zScrollSpec* vsb, const zScrollSpec* hsb) {
    platform::Console& con = platform::console();
    con.set_write_pos(0, 0);
    con.set_attr(uint8_t(main.attrs[1]));
    zEQ.hidemouse();
    fill_screen(uint8_t(main.attrs[1]));

    // The first part that cannot be made ends the construction with status 8.
    auto failed = [this](uint8_t part_status) {
        if (part_status == 0) return false;
        status_ = 8;
        // Balances the hidemouse above, as the constructor returns early on this path.
        zEQ.showmouse();
        return true;
    };
    main_ = std::make_unique<zScreenArea>(main, 1, 0);
    if (failed(main_->status_code())) return;
    // Made before the menu system, which is handed a pointer to it.
    message_ = std::make_unique<zScreenArea>(msg, 1, 0);
    if (failed(message_->status_code())) return;
    menus_ = std::make_unique<zMenuSystem>(menu_spec, message_.get());
    if (failed(menus_->status_code())) return;
    if (vsb) {
        // Saves nothing beneath, so ending the bar restores no cells; the destructor's final fill
        // wipes it.
        vsb_ = std::make_unique<zScrollbar>(*vsb, 1, 0);
        if (failed(vsb_->status_code())) return;
    }
    if (hsb) {
        hsb_ = std::make_unique<zScrollbar>(*hsb, 0, 0);
        if (failed(hsb_->status_code())) return;
    }

    text_ = text;
    write_message_line();
    zEQ.showmouse();
    status_ = 0;
}

zTUI::~zTUI() {
    zEQ.hidemouse();
    // The menu bar goes first: an open pull-down still clears the message
    // line when it closes.
    menus_.reset();
    main_.reset();
    message_.reset();
    vsb_.reset();
    hsb_.reset();
    platform::Console& con = platform::console();
    con.set_write_pos(0, 0);
    con.cursor_to_write_pos();
    con.set_attr(0x07);
    fill_screen(0x07);
}

void zTUI::write_message_line() {
    if (!message_) return;
    message_->rowcol(0, 0);
    message_->cleareol();
    // A text as wide as the area would wrap at its last column, and scroll away if the area has
    // one row.
    if (text_) message_->puts(text_);
}

int zTUI::source(zEvent& e, int& extra, int redraw) {
    if (redraw) write_message_line();
    for (;;) {
        // Read before get, so that it holds the buttons as they were before this event.
        int buttons = zEQ.buttons;
        e = zEQ.get(ev_all, 1);
        if (menus_) {
            const int r = menus_->process_event(e, buttons);
            if (r == ev_used) continue;
            if (r != ev_not_mine) return r;
        }
        bool used = false;
        for (zScrollbar* bar : {vsb_.get(), hsb_.get()}) {
            if (!bar) continue;
            // The second bar is given `e` and `buttons` as the first one left them.
            const int r = bar->process_event(e, buttons);
            if (r == ev_used) {
                used = true;
                break;
            }
            if (r != ev_not_mine) return r;
        }
        if (used) continue;
        extra = buttons;
        return ev_not_mine;
    }
}

void zTUI::set_allowed(int i, zBitVec* v) {
    if (menus_) menus_->set_allowed(i, v);
}

// Returns 0 when the frame has no such bar.
int zTUI::setvsb(int percent) {
    if (!vsb_) return 0;
    vsb_->set(percent);
    return 1;
}

int zTUI::sethsb(int percent) {
    if (!hsb_) return 0;
    hsb_->set(percent);
    return 1;
}

// -1 tells a missing bar from a thumb at 0.
int zTUI::getvsb() const {
    return vsb_ ? vsb_->percent() : -1;
}
int zTUI::gethsb() const {
    return hsb_ ? hsb_->percent() : -1;
}

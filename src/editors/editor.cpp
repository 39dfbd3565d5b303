/*
 * Feeds the line editor from the event queue and hides the mouse pointer while a field is being
 * edited. A field opened with a key is edited twice, once for that key alone.
 */
#include "editors/editor.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"

uint16_t eStringEditor::command_source() {
    for (;;) {
        const zEvent e = zEQ.get(ev_all, 1);
        switch (e.kind) {
        case ev_key:
            return uint16_t(e.code);
        case ev_mouse:
            if (e.code == right_released) return key::esc;
            break;
        case ev_timer:
        case ev_break:
            return key::esc;
        default:
            break;
        }
    }
}

int eStringEditor::edit(int row, int col, char* text, int show, int start, uint16_t single_key) {
    zEQ.hidemouse();
    const int result = zStringEditor::edit(row, col, text, show, start, single_key);
    platform::console().cursor_park();
    zEQ.showmouse();
    return result;
}

int eStringEditor::open_and_edit(int row, int col, char* text, uint16_t key) {
    // The first pass leaves the cursor in pos for the second: an accepted 5 lands at position 0
    // and editing goes on from 1.
    if (key) edit(row, col, text, 1, 0, key);
    return edit(row, col, text, 1, pos, 0);
}

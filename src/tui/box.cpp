/*
 * Draws a framed window and then shrinks its own rectangle by one cell on each side, so that later
 * writes land inside the frame. The destructor undoes this exactly.
 */
#include "tui/box.h"

#include <algorithm>
#include <cstring>

zBox::zBox(int at_row, int at_col, int height, int width, const signed char* attrs, int shadow_flag)
    : zRectangle(at_row, at_col, height, width),
      zScreenArea(at_row, at_col, height, width, attrs, 1, shadow_flag) {
    if (status == 0) box(attrs[0], 0, 0, height, width);
    // Writes from here on are relative to the inside of the frame.
    top = uint8_t(top + 1);
    left = uint8_t(left + 1);
    bottom = uint8_t(bottom - 1);
    right = uint8_t(right - 1);
    last_row = uint8_t(last_row - 2);
    last_col = uint8_t(last_col - 2);
}

zBox::zBox(const zScreenSpec& spec, int shadow_flag)
    : zBox(spec.row, spec.col, spec.height, spec.width, spec.attrs, shadow_flag) {}

zBox::~zBox() {
    // The base destructor runs after this body and must find the full rectangle again.
    top = uint8_t(top - 1);
    left = uint8_t(left - 1);
    bottom = uint8_t(bottom + 1);
    right = uint8_t(right + 1);
    last_row = uint8_t(last_row + 2);
    last_col = uint8_t(last_col + 2);
}

void zBox::title(const char* text) {
    const int avail = std::max(0, int(right) - int(left) - 3);
    const int len = std::min(int(std::strlen(text ? text : "")), avail);
    // Raising top for a moment makes row 0 the frame line. With left 11 and right 38, 24
    // characters fit, and longer text is cut.
    top = uint8_t(top - 1);
    rowcol(0, (avail - len) / 2);
    putch('[', 1);
    for (int i = 0; i < len; ++i)
        putch(uint8_t(text[i]), 1);
    putch(']', 1);
    top = uint8_t(top + 1);
    rowcol(0, 0);
}

// Text windows: a rectangle of the screen with its own write position and
// attributes, formatted output that wraps and scrolls inside it, and on
// request a saved copy of the screen beneath it, put back on destruction.
#pragma once

#include "platform/console.h"

#include <cstdint>
#include <memory>

class zRectangle {
  public:
    zRectangle() = default;
    zRectangle(int row, int col, int height, int width);
    virtual ~zRectangle() = default;

    virtual int inside(int row, int col) const;
    virtual void relpos(int row, int col, int& r, int& k) const;

    uint8_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t last_row = 0; // height - 1
    uint8_t last_col = 0; // width - 1
};

struct zScreenSpec {
    int row, col, height, width;
    const signed char* attrs;
};

// Windows share one rectangle with the other bases of their object through
// the virtual base zRectangle.
class zScreenArea : public virtual zRectangle {
  public:
    zScreenArea(int row, int col, int height, int width, const signed char* attrs, int save = 0,
                int shadow = 0);
    zScreenArea(const zScreenSpec& spec, int save = 0, int shadow = 0);
    virtual ~zScreenArea();
    zScreenArea(const zScreenArea&) = delete;
    zScreenArea& operator=(const zScreenArea&) = delete;

    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void puts(const char* s);
    void putch(uint8_t ch, int mouse = 1);
    void rowcol(int row, int col);
    void cursor();
    void cursor(int row, int col);
    void cursoff();
    // The focus at (row, col) of the area, the cursor hidden there.
    void focus(int row, int col);
    void sync_mouse();
    void tmpattr(int a) { current_attr = uint8_t(a); }
    void setattr(int a) { normal_attr = current_attr = uint8_t(a); }
    void sethigh(int a) { high_attr = current_attr = uint8_t(a); }
    void hilite() { current_attr = high_attr; }
    void normal() { current_attr = normal_attr; }
    void cleareol();
    void cleareop();
    void chat(int n, int attr);
    void box(int type, int row, int col, int height, int width);
    void scroll(int down);
    void update(int row, int col, int cell);

    int getrow() const { return row; }
    int getcol() const { return col; }
    uint8_t status_code() const { return status; }

  protected:
    // For derived classes that build the rectangle themselves.
    zScreenArea() = default;
    void init(const signed char* attrs, int save, int shadow);

    int row = 0, col = 0;
    uint8_t current_attr = 0, normal_attr = 0, high_attr = 0;
    std::unique_ptr<uint16_t[]> save_buffer; // cells beneath the area, or null
    uint8_t status = 0;                      // 0 ready, 8 no memory for the save buffer
    uint8_t cursor_hidden = 0;
    uint8_t save = 0;
    uint8_t shadow = 0;
    platform::Console::CursorState saved_cursor{}; // put back with the screen beneath

  private:
    void line_feed();
    void write_at(int row, int col, uint8_t ch) const;

    // The screen rectangle the save buffer holds, shadow included; a derived
    // class may have moved the shared rectangle by the time the area ends.
    int saved_top = 0, saved_left = 0, saved_bottom = 0, saved_right = 0;
};

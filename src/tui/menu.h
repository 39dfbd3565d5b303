// A framed list of one-line options shown all at once, chosen with the arrow
// keys, hot letters or the mouse. Serves as the menu bar's pull-down and as a
// stand-alone menu.
#pragma once

#include "tui/event.h"
#include "tui/screen.h"

#include <cstdint>
#include <functional>

class zBitVec;

// Constant menu content, not owned by the menus that show it.
struct zMenuData {
    int count;
    const char* const* options;
    const char* const* comments; // shown on the message area while highlighted; may be null
    // Low byte the hot character (0 = none), high byte its position in the
    // option text; the table may be null.
    const int* hot;
};

// The longest option text of a record.
int menu_widest(const zMenuData* data);

// Drawing shared by the menus. An option line runs from column 1 of `row`:
// a blank, the text, blanks up to column bar_width, all in `attr`.
void menu_line(zScreenArea& area, int row, const char* text, int bar_width, int attr);
// Marks the hot character of `hot` on `row` in `attr`; nothing when it is 0.
void menu_spot(zScreenArea& area, int row, int hot, int attr);
// Clears the message area's first row and writes `comment` (may be null).
void menu_comment(zScreenArea* msg, const char* comment);
// The hot-key look-up of both menus: the first option whose hot character
// is `ch`, from 0, or -1.
int menu_hot(const zMenuData* data, char ch);

// What the mouse reaches in a list of options: the option lines are rows 1
// to `rows` of the area, columns 1 to `bar_width`.
struct zMenuRows {
    int rows;
    int bar_width;
    int highlighted;                        // the highlighted option's number
    std::function<bool(int row)> enabled;   // the option on `row` can be chosen
    std::function<void(int row)> highlight; // moves the highlight to `row`
};
// The mouse handling of both menus: a right press, or a left press outside
// the area, cancels and makes the area inactive; a left press, or a move
// with only the left button held (`extra`), on an option that can be chosen
// highlights it; a left release on one chooses the highlighted option. A
// frame cell or anything else is not the menu's.
int menu_mouse(zEventHandler& area, const zEvent& e, int extra, const zMenuRows& list);

class zMenu : public zScreenArea, public zEventHandler {
  public:
    // count + 2 rows by widest + 4 columns at (row, col). With `savebuf` the
    // screen beneath goes into that buffer (height x width cells) instead of
    // the menu's own.
    zMenu(int row, int col, const signed char* attrs, zBitVec* enabled, const zMenuData* data,
          zScreenArea* msg = nullptr, uint16_t* savebuf = nullptr, int shadow = 0);
    ~zMenu() override;

    static int widest(const zMenuData* data) { return menu_widest(data); }
    void refresh();
    void modify(int option, int on);
    void spot(int option);
    int hot(char ch) const;
    void title(const char* text);
    void save_box(uint16_t* buf) const;
    void recover_box(const uint16_t* buf);

    // Results: n chosen, n | 0x80 help on n, n + 20 Space on n, and the
    // common handler convention.
    int process_event(zEvent& e, int& extra) override;
    int select(int initial = 0);

    int current_option() const { return current; }

  private:
    bool is_enabled(int option) const;
    void draw_line(int option);
    void show_comment();
    void move_to(int option);
    int key_event(uint16_t code);
    int mouse_event(const zEvent& e, int extra);

    int current = 1;
    int count = 0;
    const zMenuData* data = nullptr;
    zScreenArea* msg = nullptr;
    int enabled_count = 0;
    int bar_width = 0;
    zBitVec* enabled = nullptr;
    int disabled_attr = 0;
    int hot_attr = 0;
    uint16_t* ext_save = nullptr;
};

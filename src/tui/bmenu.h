// A menu that shows a window of a fixed number of rows over a longer list,
// with a vertical scroll bar on its right frame line.
#pragma once

#include "tui/event.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/scroll.h"

#include <cstdint>
#include <memory>

class zBitVec;

class BigMenu : public zScreenArea, public zEventHandler {
  public:
    // rows + 2 rows by widest + 4 columns at (row, col); the list should be
    // longer than the window.
    BigMenu(int row, int col, int rows, const signed char* attrs, zBitVec* enabled,
            const zMenuData* data, zScreenArea* msg = nullptr, uint16_t* savebuf = nullptr,
            int shadow = 0);
    ~BigMenu() override;

    static int widest(const zMenuData* data) { return menu_widest(data); }
    void modify(int row, int on);
    void spot(int row);
    int hot(char ch) const { return menu_hot(data, ch); }
    void disp_options();
    void display(int row);
    void scroll(int down);
    void title(const char* text);

    // Results: the option number chosen, and the common handler convention.
    int process_event(zEvent& e, int& extra) override;
    int select(int initial = 0);
    // Follows a scroll-bar result (arrows, thumb released at a percentage).
    void scroll_bar_result(int code);

    // Options above the window: the first one shown is top_option() + 1.
    int top_option() const { return top_opt; }
    int current_row() const { return current; }
    // The option on the highlighted row.
    int current_option() const { return top_opt + current; }

  private:
    bool is_enabled(int option) const;
    bool current_enabled() const { return is_enabled(top_opt + current); }
    void highlight_on() {
        if (current_enabled()) modify(current, 1);
    }
    void highlight_off() { modify(current, 0); }
    int scroll_percent() const;
    void update_bar();
    void centre(int option);
    void step(int up);
    int key_event(uint16_t code);
    int mouse_event(const zEvent& e, int extra);

    int current = 1;
    int count = 0;
    int rows = 0;
    int top_opt = 0; // options above the window
    const zMenuData* data = nullptr;
    zScreenArea* msg = nullptr;
    int choosable = 1;
    int bar_width = 0;
    zBitVec* enabled = nullptr;
    int disabled_attr = 0;
    int hot_attr = 0;
    uint16_t* ext_save = nullptr;
    zScrollSpec bar_spec{};
    std::unique_ptr<zScrollbar> bar;
};

// The menu bar on the top screen row: titles, the pull-down menu that opens
// below the current one, keyboard and mouse navigation, and command codes
// (menu number x 256 + the pull-down's result).
#pragma once

#include "tui/event.h"
#include "tui/menu.h"
#include "tui/screen.h"

#include <array>
#include <memory>

class zBitVec;

struct zMenSysSpec {
    const zMenuData* bar;          // titles and their hot keys; comments unused
    const signed char* attrs;      // bar and pull-down colours
    zBitVec** enabled;             // one per menu, changed in place by set_allowed
    const zMenuData* const* menus; // one per menu
    const int* keys;               // one per menu: the key that opens it directly
};

class zMenuSystem : public zScreenArea, public zEventHandler {
  public:
    static constexpr int max_menus = 12;

    zMenuSystem(const zMenSysSpec& spec, zScreenArea* msg);
    ~zMenuSystem() override;

    void repaint();
    void modify(int i, int on);
    void set_allowed(int i, zBitVec* v);
    int active_menu() const { return current; }
    int handler(zEvent& e, int extra);
    int process_event(zEvent& e, int& extra) override;

    int title_column(int i) const { return title_col[i]; }
    // The pull-down now shown, or null.
    const zMenu* pulldown() const { return open.get(); }

  private:
    void open_pulldown(int i);
    void close_pulldown();
    int title_at(int col) const;

    const zMenuData* const* menus;
    const signed char* attrs;
    zBitVec** enabled;
    zScreenArea* msg;
    std::unique_ptr<zMenu> open;
    std::array<int, max_menus> title_col{};
    std::array<int, max_menus> title_width{};
    int count = 0;
    int current = 0;
    const char* const* titles;
    const int* title_hot;
    const int* keys;
};

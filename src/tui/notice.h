// A framed message box sized from its text; it waits for any key or button
// press and puts back the screen beneath when destroyed.
#pragma once

#include "tui/event.h"
#include "tui/screen.h"

class zNotice : public zScreenArea, public zEventHandler {
  public:
    // (row, col) is the top-left corner; lines of `text` are separated by
    // line feeds.
    zNotice(int row, int col, const signed char* attrs, const char* text, int shadow = 0);
    ~zNotice() override = default;

    // Line feeds + 3; sets maxw to the longest line.
    static int howhigh(const char* text);
    // maxw + 4.
    static int howwide();

    void wait();
    // 0 for any key and for a left, middle or right press; -4 otherwise.
    int process_event(zEvent& e, int& extra) override;

    static int maxw; // longest line found by the last howhigh
};

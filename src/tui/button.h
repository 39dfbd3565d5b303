// A framed push button, and the yes/no box built from two of them.
#pragma once

#include "tui/event.h"
#include "tui/screen.h"

#include <memory>

class zButton : public zScreenArea, public zEventHandler {
  public:
    // 3 rows high and strlen(label) + 4 wide at (row, col).
    zButton(int row, int col, const char* label, const signed char* attrs, int highlight = 0,
            int save = 0, int shadow = 0);
    ~zButton() override = default;

    // -3 timer or break; mouse: -2 right press, the click count for a left
    // or middle press inside the button, -4 otherwise; key: -2 Esc, else -4.
    int process_event(zEvent& e, int& extra) override;

    int clicks = 0; // left presses inside the button so far
};

// A two-line question with OK and CANCEL; choice() answers 1 yes, 0 no.
class zDecision : public zScreenArea, public zEventHandler {
  public:
    // (row, col) is the top-left corner; 7 rows high when the text holds a
    // line feed, else 6; width(text) columns wide. status_code() is 8 when
    // the box or a button could not be made.
    zDecision(int row, int col, const char* text, const signed char* attrs, int shadow = 0);
    ~zDecision() override;

    // Sets the two line lengths; max(line 1, line 2, 18) + 4.
    int width(const char* text);
    int choice();
    // 1 yes, 0 no, -3 timer or break (the event is copied back).
    int process_event(zEvent& e, int& extra) override;

    int line1_length() const { return len1; }
    int line2_length() const { return len2; }

  private:
    std::unique_ptr<zButton> ok, cancel;
    int len1 = 0, len2 = 0;
};

// A framed pop-up window; while it exists its rectangle is the frame's inside.
#pragma once

#include "tui/screen.h"

class zBox : public zScreenArea {
  public:
    zBox(int row, int col, int height, int width, const signed char* attrs, int shadow = 0);
    zBox(const zScreenSpec& spec, int shadow = 0);
    ~zBox() override;

    void title(const char* text);
};

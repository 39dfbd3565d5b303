// The cause of a failure on the message line, beside the box that reports
// the failure: the line beneath is kept and put back when this goes.
#pragma once

#include "tui/screen.h"

#include <memory>
#include <string>

class zReasonLine {
  public:
    // Shows `reason` in the colours `attrs` (normal in byte 1); an empty
    // reason leaves the line as it is.
    zReasonLine(const std::string& reason, const signed char* attrs);

  private:
    std::unique_ptr<zScreenArea> line_;
};

// Shows `reason` on the message line and leaves it there, for the screen to
// keep until its next event; an empty reason shows nothing.
void show_reason(const std::string& reason, const signed char* attrs);

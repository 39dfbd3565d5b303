// The fleet's live lines on a terminal: one a lane, kept below the text
// written before them and redrawn in place.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// One lane's line: its number, device, tag, stage, a bar of the bytes of
// the image moved so far and its last result. Device and tag are made
// printable and clipped (a device to its end) so that the line fits in 79
// columns.
std::string live_line(int lane, const std::string& device, const std::string& tag,
                      const char* stage, int bytes, int of_bytes, const std::string& last);

class LiveLines {
  public:
    // Nothing is drawn unless `drawn` (a terminal, no screen reader).
    // `echoed`: the terminal shows each answer typed below the lines.
    LiveLines(std::ostream& err, bool drawn, bool echoed)
        : err_(err), drawn_(drawn), echoed_(echoed) {}
    bool drawn() const { return drawn_; }

    // Shows `lines` below the cursor's line, rewriting only from the first
    // that changed; the cursor is left on the line below them.
    void draw(const std::vector<std::string>& lines);
    // Takes the lines off the screen, the cursor where the first was, so
    // that text written now stays readable; the next draw puts them below it.
    void wipe();
    // An answer the terminal has echoed below the lines, moving the cursor a
    // line down: the lines are taken off and the answer kept where they were.
    void answered(const std::string& line);

  private:
    std::ostream& err_;
    bool drawn_;
    bool echoed_;
    std::vector<std::string> shown_;
};

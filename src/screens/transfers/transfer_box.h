// What the two cloning transfer boxes share: the port check with its
// message, the operator's switch sequence, the progress characters, the
// rotating mark and the success face.
#pragma once

#include "link/clone.h"
#include "model/settings.h"

#include <array>
#include <cstdint>

class zBox;

inline constexpr uint8_t bar_block = 0xB2; // a filled progress cell
inline constexpr uint8_t bar_empty = 0xB0; // light shade, an empty one
inline constexpr uint8_t success_face = 0x02;

// Columns of the progress bar and of the rotating mark inside either box.
inline constexpr int bar_column = 12, spinner_column = 24;

// Phase of the rotating mark; shared by both transfers and never reset.
extern int16_t spinner_phase;
// The next phase of the rotating mark: '-', '\', '|', '/'.
char spinner();

// The lead of the full screen's transfers: the COM port of the settings.
Lead settings_lead(const Settings& settings);

// init_port on the settings' lead; when the port is not ready, says so in a message box, with the
// reason on the message line, and waits for the user before answering false.
// A true answer leaves the port held until release_port.
bool port_ready(const Settings& settings);

// Shows the switch sequence in its own box at (row, 16) until the operator
// presses Space (true) or Esc (false); the box is gone when this returns.
bool operator_ready(int row, const signed char* attrs, const std::array<const char*, 3>& lines);

// Whether a transfer's progress is drawn now: every time, or in screen
// reader mode at most once a second, so that a screen reader is not kept
// talking (the last step always).
class ProgressPace {
  public:
    bool due(bool last);

  private:
    int64_t drawn_us_ = -1;
};

// The face between the brackets of the rotating mark, then about two seconds
// (or until a key or a left click) for the operator to see the completed box.
void show_success(zBox& box, int row, const signed char* attrs);

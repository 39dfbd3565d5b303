// The waits for the operator, the pause on the process clock, the alarm
// sound and the rotating progress mark of the radio transfers.
#pragma once

#include <cstdint>

// Phase of the rotating mark; shared by both transfers and never reset.
extern int16_t spinner_phase;
// Columns of the progress bar and of the rotating mark, set by each transfer.
extern int16_t bar_column, spinner_column;

// Until any key or a left-button press.
void wait();
// Until the timer the caller armed on the event queue runs out, a key, a
// break or a left-button press.
void l_wait();
// Until Space (*flag = 0) or Esc (*flag = 1); everything else is dropped.
void waitSpcKey(int* flag);
// At least `ms` milliseconds, in whole hundredths of the process clock.
void delay(int16_t ms);
// A short low note followed by a longer note an octave higher.
void chirp();
// The next phase of the rotating mark: '-', '\', '|', '/'.
char spinner();

// The waits for the operator and the alarm sound.
#pragma once

#include <cstdint>

// Until any key or a left-button press.
void wait();
// Until the timer the caller armed on the event queue runs out, a key, a
// break or a left-button press.
void l_wait();
// Until Space (*flag = 0) or Esc (*flag = 1); everything else is dropped.
void waitSpcKey(int* flag);
// A short low note followed by a longer note an octave higher.
void chirp();

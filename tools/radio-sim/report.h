// What radio-sim says on standard output, one report a line, and the exit
// status its verdict comes to.
#pragma once

namespace radio_sim {

enum Exit { ok = 0, rejected = 1, usage_error = 2, timed_out = 3, not_judged = 4 };

// One line of the report, flushed at once: a script waits on it.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The worse of two radios' outcomes. Pacing that could not be judged is
// worse only than success: it must not hide a fault found in another radio.
int worse(int a, int b);

} // namespace radio_sim

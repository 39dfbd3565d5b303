// Pauses on the process clock, as the PC program paced the radio: whole
// hundredths of a second of the time of day, never ending early should the
// time of day step.
#pragma once

#include <cstdint>

namespace platform {

// A pause of at least `ms` milliseconds started when it is made, for a loop
// that does other work meanwhile: it says when to look again and whether it
// is over.
class Pause {
  public:
    explicit Pause(int ms);
    // Whether the pause has passed; when not, deadline_us() has moved to
    // the next time worth looking.
    bool over();
    // When over() may next be true, on clock().
    int64_t deadline_us() const { return deadline_us_; }

  private:
    int32_t target_;         // hundredths of the process clock
    int32_t start_ = 0;      // the process clock when it started
    int64_t deadline_us_ = 0;
};

// Blocks for a Pause of `ms`.
void delay(int ms);

} // namespace platform

/*
 * Reads an image file, waits for the cue and hands over to transmit, whose status becomes the
 * result.
 */
#include "modes.h"

#include "cues.h"
#include "report.h"

namespace radio_sim {

int send_image(Turn& turn) {
    const Options& o = turn.o;
    Image image{};
    if (!read_image(o.file, image)) return usage_error;
    if (o.delay_s)
        say("will send %.3f s after the program sets up the port, or when told (Enter, SIGUSR1)",
            *o.delay_s);
    else
        say("will send when told (Enter on standard input, or SIGUSR1)");
    std::optional<int64_t> send_at;
    if (turn.set_up_at) {
        say("the program set up the port");
        // Counted from the set-up, not from now: set up at 10 s with a delay of 0.5, it is due at
        // 10.5 s, and at once if that has passed.
        if (o.delay_s) send_at = *turn.set_up_at + int64_t(*o.delay_s * 1e6);
    }
    if (!wait_for_cue(turn, send_at, true)) return stop_signal ? 128 + stop_signal : timed_out;
    return transmit(turn, image);
}

} // namespace radio_sim

#include "modes.h"

#include "cues.h"
#include "report.h"

namespace radio_sim {

// A lead whose TX and RX are bridged, as the program's loopback test wants
// it: every byte back at once.
int echo_bytes(Turn& turn) {
    say("echoing every byte that comes");
    const int64_t give_up = deadline(turn.o);
    size_t echoed = 0;
    int64_t last = 0;
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        const int64_t until = echoed ? last + silence_us : give_up;
        const Happened h = turn.loop.wait(until);
        if (h.set_up) say("the program set up the port");
        for (const uint8_t b : h.data) {
            if (!turn.line.send(b)) {
                say("the line failed after %zu bytes", echoed);
                return timed_out;
            }
            ++echoed;
        }
        if (!h.data.empty()) last = h.at_us;
        if (h.data.empty() && !h.set_up && !h.told && until && now_us() >= until) break;
    }
    if (!echoed) {
        say("NOTHING RECEIVED");
        return timed_out;
    }
    say("ECHOED %zu BYTES", echoed);
    return ok;
}

} // namespace radio_sim

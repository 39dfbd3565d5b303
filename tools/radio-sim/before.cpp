#include "modes.h"

#include "cues.h"
#include "report.h"

namespace radio_sim {

// The radio put into sending mode as it comes to the bench: its own image,
// sound whatever faults the turn has (they are in what it sends back), when
// told or --before-delay seconds after its turn starts (the first radio's
// after the program has set up the port, since nothing listens before).
int send_before(Turn& turn) {
    const Options& o = turn.o;
    Image image{};
    if (!read_image(o.before, image)) return usage_error;
    std::optional<int64_t> send_at;
    if (o.before_s) {
        say("will send its own image %.3f s %s, or when told (Enter, SIGUSR1)", *o.before_s,
            turn.first ? "after the program sets up the port" : "from now");
        const std::optional<int64_t> from = turn.first ? turn.set_up_at : now_us();
        if (from) send_at = *from + int64_t(*o.before_s * 1e6);
    } else {
        say("will send its own image when told (Enter on standard input, or SIGUSR1)");
    }
    const int64_t give_up = deadline(o);
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        const int64_t now = now_us();
        if (send_at && now >= *send_at) break;
        if (give_up && now >= give_up) {
            say("NOT TOLD TO SEND");
            return timed_out;
        }
        int64_t until = give_up;
        if (send_at && (!until || *send_at < until)) until = *send_at;
        const Happened h = turn.loop.wait(until);
        if (h.told) break;
        if (h.set_up && o.before_s && !send_at) {
            say("the program set up the port");
            send_at = h.at_us + int64_t(*o.before_s * 1e6);
        }
    }
    Turn sound = turn;
    sound.faults = Faults{};
    sound.last = false;
    return transmit(sound, image);
}

} // namespace radio_sim

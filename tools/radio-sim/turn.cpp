#include "turn.h"

#include "cues.h"
#include "report.h"

#include <algorithm>
#include <string>

namespace radio_sim {

int64_t deadline(const Options& o) {
    return o.timeout_s ? now_us() + int64_t(*o.timeout_s * 1e6) : 0;
}

int transmit(Turn& turn, Image image) {
    const Faults& f = turn.faults;
    spoil(f, image);
    const size_t count = f.silent_after;
    say("sending %zu of %zu bytes%s", count, image_size, described(f).c_str());
    const int64_t start = now_us();
    for (size_t i = 0; i < count; ++i) {
        if (!turn.line.send(image[i])) {
            say("the line failed after %zu bytes", i);
            return timed_out;
        }
        sleep_until(start + int64_t(i + 1) * byte_us);
    }
    const int64_t wait_until = now_us() + 5'000'000;
    // A set-up seen while sending or after it throws the bytes away, unless
    // another radio follows: the program that took them may already be
    // setting up the port for it, and its flush leaves nothing to tell the
    // two apart. Nothing tells this side when the program reads, so it
    // looks every tick, and the next radio is not held up by much.
    do {
        if (stop_signal) return 128 + stop_signal;
        const Happened h = turn.loop.wait(std::min(now_us() + tick_us, wait_until));
        turn.overhear(h);
        if (!h.set_up) continue;
        if (turn.last) {
            say("DROPPED: the program set up the port again and threw the bytes away");
            return timed_out;
        }
        say("SENT %zu BYTES, then the program set up the port for the next radio", count);
        turn.handed_on = h.at_us;
        return ok;
    } while (turn.line.unread() > 0 && now_us() < wait_until);
    const int left = turn.line.unread();
    if (left > 0) {
        say("NOT TAKEN: the program left %d of %zu bytes unread", left, count);
        return timed_out;
    }
    say("SENT %zu BYTES, the program took them all", count);
    return ok;
}

bool wait_for_cue(Turn& turn, std::optional<int64_t> send_at, bool after_set_up) {
    const Options& o = turn.o;
    const int64_t give_up = deadline(o);
    for (;;) {
        if (stop_signal) return false;
        const int64_t now = now_us();
        if (send_at && now >= *send_at) return true;
        if (give_up && now >= give_up) {
            say("NOT TOLD TO SEND");
            return false;
        }
        int64_t until = give_up;
        if (send_at && (!until || *send_at < until)) until = *send_at;
        const Happened h = turn.loop.wait(until);
        turn.overhear(h);
        if (h.told) return true;
        if (!h.set_up) continue;
        if (!after_set_up) {
            // The program has gone on without listening.
            say("NOT SENT BACK: the program set up the port again");
            if (!turn.last) turn.handed_on = h.at_us;
            return false;
        }
        say("the program set up the port");
        if (o.delay_s) send_at = h.at_us + int64_t(*o.delay_s * 1e6);
    }
}

void listen_out(Turn& turn, int64_t last, int64_t quiet_us) {
    for (;;) {
        if (stop_signal) return;
        const int64_t until = std::max(last, turn.overheard_at) + quiet_us;
        if (now_us() >= until) return;
        const Happened h = turn.loop.wait(until);
        turn.overhear(h);
        if (h.set_up && !turn.last) turn.handed_on = h.at_us;
    }
}

} // namespace radio_sim

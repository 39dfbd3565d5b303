/*
 * Sends a received image back on cue, then listens until the line is quiet.
 */
#include "modes.h"

#include "cues.h"
#include "report.h"

#include <algorithm>

namespace radio_sim {

int send_back(Turn& turn, const std::vector<uint8_t>& image, int64_t came_at, int64_t quiet_us) {
    const Options& o = turn.o;
    // Kept as it came, sent back as the radio holds it.
    Image held{};
    // Reads image_size bytes unchecked: the caller must pass at least that many, and any beyond
    // them are not sent back.
    std::copy_n(image.begin(), image_size, held.begin());
    if (o.delay_s)
        say("will send it back %.3f s after it came, or when told (Enter, SIGUSR1)", *o.delay_s);
    else
        say("will send it back when told (Enter on standard input, or SIGUSR1)");
    std::optional<int64_t> send_at;
    if (o.delay_s) send_at = came_at + int64_t(*o.delay_s * 1e6);
    int sent = ok;
    // With false, a new set-up of the port ends the wait instead of restarting the delay.
    if (!wait_for_cue(turn, send_at, false))
        sent = stop_signal ? 128 + stop_signal : timed_out;
    else
        sent = transmit(turn, held);
    // Runs even when nothing was sent, so that late bytes and a set-up for the next radio are
    // still noted.
    listen_out(turn, came_at, quiet_us);
    return sent;
}

} // namespace radio_sim

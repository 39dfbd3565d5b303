#include "modes.h"

#include "cues.h"
#include "report.h"

#include <cstdint>
#include <vector>

namespace radio_sim {

namespace {
constexpr int64_t lead_in_us = 1'000'000;
constexpr int64_t gap_us = 20'000;
} // namespace

int receive_image(Turn& turn) {
    const Options& o = turn.o;
    say("waiting for the program to send the image");
    const int64_t started = now_us();
    int64_t reference = started; // what the lead-in is measured from
    const char* reference_name = "radio-sim started";
    if (turn.set_up_at) {
        reference = *turn.set_up_at;
        reference_name = "the program set up the port";
        say("%s", reference_name);
    }
    const int64_t give_up = deadline(o);
    // How long the line must stay quiet after the 70th byte before the image
    // counts as whole: long enough for an extra byte at the program's pacing.
    // An image that is to go back goes at once, as a radio answers, and the
    // line is listened to while it goes, for the shorter allowance.
    const int64_t extra_quiet_us = o.send_back ? 3 * gap_us : 300'000;
    std::vector<uint8_t> image;
    std::vector<int64_t> times;
    int64_t last = 0;
    WakeUps wake_ups;
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        int64_t until = give_up;
        if (!image.empty()) {
            until = last + (image.size() < image_size ? silence_us : extra_quiet_us);
        }
        const bool arriving = !image.empty() && image.size() < image_size;
        const Happened h = turn.loop.wait(arriving ? wake_ups.until(until) : until);
        if (arriving) wake_ups.woke(h.at_us);
        if (image.empty() && (h.set_up || h.told)) {
            reference = h.at_us;
            reference_name = h.set_up ? "the program set up the port" : "told";
            say("%s", reference_name);
        }
        if (image.size() >= image_size && h.set_up && !turn.last) turn.handed_on = h.at_us;
        for (uint8_t b : h.data) {
            image.push_back(b);
            times.push_back(h.at_us);
        }
        if (!h.data.empty()) last = h.at_us;
        if (o.send_back && image.size() >= image_size) break;
        if (h.data.empty() && !h.set_up && !h.told && until && now_us() >= until) break;
    }
    if (image.empty()) {
        say("NOTHING RECEIVED");
        return timed_out;
    }
    if (image.size() < image_size) {
        say("INCOMPLETE: %zu OF %zu BYTES, then silence", image.size(), image_size);
        return timed_out;
    }

    bool right = true;
    say("received %zu bytes", image_size);
    const uint8_t sum = sum_of(image.data());
    if (sum == image[image_size - 1]) {
        say("sum: right (%02X)", sum);
    } else {
        say("SUM WRONG: byte 69 is %02X, bytes 0 to 68 add up to %02X", image[image_size - 1], sum);
        right = false;
    }
    // Both times are as this side saw them, each possibly late by the jitter.
    const int64_t jitter_us = int64_t(o.jitter_ms * 1000);
    const int64_t lead_in = times[0] - reference;
    if (lead_in >= lead_in_us - jitter_us) {
        say("lead-in: %.3f s after %s", double(lead_in) / 1e6, reference_name);
    } else {
        say("TOO SOON: the first byte came %.3f s after %s", double(lead_in) / 1e6, reference_name);
        right = false;
    }
    int64_t shortest = INT64_MAX;
    size_t where = 1;
    for (size_t i = 1; i < image_size; ++i)
        if (times[i] - times[i - 1] < shortest) {
            shortest = times[i] - times[i - 1];
            where = i;
        }
    bool judged = true;
    if (shortest >= gap_us - jitter_us) {
        say("pacing: shortest gap %.1f ms, before byte %zu", double(shortest) / 1e3, where);
    } else if (wake_ups.latest_us() > jitter_us) {
        say("PACING NOT JUDGED: byte %zu came %.1f ms after the one before, but this side woke "
            "up as much as %.1f ms late (allowance %.1f ms)",
            where, double(shortest) / 1e3, double(wake_ups.latest_us()) / 1e3, o.jitter_ms);
        judged = false;
    } else {
        say("TOO FAST: byte %zu came %.1f ms after the one before", where, double(shortest) / 1e3);
        right = false;
    }

    int sent = ok;
    if (o.send_back) {
        // Written after it went back, so that the file's sync does not delay
        // the answer; a stand-in stopped while it waits has still kept it.
        sent = send_back(turn, image, last, extra_quiet_us);
        if (stop_signal) {
            write_image(o.file, image, o.split, o.raw);
            return 128 + stop_signal;
        }
    }
    const size_t extra = image.size() - image_size + turn.overheard;
    if (extra) {
        say("EXTRA BYTES: %zu after the image", extra);
        right = false;
    }
    if (!write_image(o.file, image, o.split, o.raw)) return usage_error;
    say(!right ? "IMAGE WRONG" : judged ? "IMAGE RIGHT" : "IMAGE RIGHT, PACING NOT JUDGED");
    const int verdict = !right ? rejected : judged ? ok : not_judged;
    return sent != ok ? sent : verdict;
}

} // namespace radio_sim

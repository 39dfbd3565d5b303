// One radio's turn on the line, and what every mode does in it: wait for the
// cue, send an image at the line's speed, listen the line out.
#pragma once

#include "faults.h"
#include "image.h"
#include "line.h"
#include "options.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace radio_sim {

constexpr int64_t silence_us = 2'000'000; // a transfer that stops this long is over

// A set-up of the port that belongs to the next radio (the program moving on
// while this one finishes) is handed on.
struct Turn {
    Line& line;
    Loop& loop;
    const Options& o;
    Faults faults;
    bool last = true;
    std::optional<int64_t> set_up_at; // seen before the turn, for the lead-in
    std::optional<int64_t> handed_on; // seen at its end, for the next radio
    bool first = false;               // the first radio of the run
    // Bytes the program sent while this side was busy sending or waiting to,
    // and when the last of them was seen.
    size_t overheard = 0;
    int64_t overheard_at = 0;

    void overhear(const Happened& h) {
        if (h.data.empty()) return;
        overheard += h.data.size();
        overheard_at = h.at_us;
    }
};

// When --timeout gives up from now; 0 for never.
int64_t deadline(const Options& o);

// Sends the image at the line's speed with the turn's faults, then waits up
// to 5 s for the program to take the bytes.
int transmit(Turn& turn, Image image);

// Waits for the cue to send: Enter, SIGUSR1, or `send_at` (moved to --delay
// after each set-up of the port, with `after_set_up`). False when the cue
// did not come; the turn has said why.
bool wait_for_cue(Turn& turn, std::optional<int64_t> send_at, bool after_set_up);

// Listens until the line has been quiet for `quiet_us` after the last byte
// seen, at `last` or overheard since: an extra byte at the program's pacing
// comes within it. A set-up meanwhile belongs to the next radio.
void listen_out(Turn& turn, int64_t last, int64_t quiet_us);

} // namespace radio_sim

// What the radio plays in a turn; each answers the turn's exit status.
#pragma once

#include "turn.h"

#include <cstdint>
#include <vector>

namespace radio_sim {

// --send: the image of a data file, when told or --delay after the set-up.
int send_image(Turn& turn);
// --receive: the image the program writes, judged (sum, lead-in, pacing,
// extra bytes) and kept; with --send-back, sent back when told.
int receive_image(Turn& turn);
// --send-back: the image received (its first 70 bytes), the last of them
// at `came_at`, sent back as it came when told or --delay after it came;
// then the line listened out for `quiet_us`.
int send_back(Turn& turn, const std::vector<uint8_t>& image, int64_t came_at, int64_t quiet_us);
// --before: the radio's own image, sent before it receives.
int send_before(Turn& turn);
// --echo: every byte straight back.
int echo_bytes(Turn& turn);
// --replay: the radio's side of a recorded read.
int replay_read(Turn& turn);

} // namespace radio_sim

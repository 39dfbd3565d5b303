// The cloning transfers as bytes on the lead of one serial port (0 COM1,
// 1 COM2), without a screen:
// the waits, pacing and checks that every front end of a transfer shares.
#pragma once

#include "model/image.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Where a transfer stopped on the line: the index of the byte it was at (-1
// while waiting for the first) and the status word the port answered.
struct LineStop {
    int index = -1;
    uint16_t word = 0;
    int64_t waited_us = 0; // how long the port took to answer
};

// What the line reported where the transfer stopped, for a person: "no byte
// came for 1 s after byte 30 of 70".
std::string line_report(const LineStop& stop, bool sending);

// The words that follow a failed transfer's reason: the next step to take.
inline constexpr const char* next_step = "; try rq540 doctor";

enum class Received {
    ok,        // all 70 bytes, and byte 69 is their sum
    cancelled, // give_up said so before the first byte came
    no_start,  // a line error while waiting for the first byte
    broken,    // a line error on one of bytes 1 to 69
    bad_sum,   // all 70 bytes, but byte 69 is not the sum of the others
};

// Waits, with no time limit of its own, for the radio to start sending, then
// takes its 70 bytes into `image`. While waiting, `give_up` is asked on every
// 1,200th look once 10,000 looks have passed; `progress` is told the index of
// each byte stored, 0 to 69.
// `stop`, when given, is told where a failed read stopped.
Received receive_from_radio(int com_port, std::span<uint8_t, eeprom_size> image,
                            const std::function<bool()>& give_up,
                            const std::function<void(int index)>& progress,
                            LineStop* stop = nullptr);

enum class Sent {
    ok,
    not_connected, // the port could not send a byte within its time-out
};

// Pauses a second, tells `starting`, then sends the 70 bytes, each after a
// pause of 20 ms; `progress` is told the index of each byte sent. Stops at
// the first byte that could not be sent, and tells `stop` where.
Sent send_to_radio(int com_port, std::span<const uint8_t, eeprom_size> image,
                   const std::function<void()>& starting,
                   const std::function<void(int index)>& progress, LineStop* stop = nullptr);

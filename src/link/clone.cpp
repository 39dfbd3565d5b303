#include "link/clone.h"

#include "link/transfer.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "tui/waits.h"

namespace {

// Between two looks for the radio's first byte the port may wait this long:
// short enough that the 10,800 looks before the first question to give_up
// pass in about a second, long enough not to spin.
constexpr int64_t look_wait_us = 50;

enum class FirstByte { arriving, line_error, cancelled };

FirstByte wait_first_byte(int com_port, const std::function<bool()>& give_up, uint16_t& word) {
    auto& port = platform::serial();
    for (uint16_t looks = 0;; ++looks) {
        word = port.status(com_port);
        if (word & platform::line_data_ready) return FirstByte::arriving;
        if (word & receive_errors) return FirstByte::line_error;
        if (looks > 10000 && looks % 1200 == 0 && give_up()) return FirstByte::cancelled;
        port.wait_data(com_port, look_wait_us);
    }
}

std::string byte_of(int index) {
    return "byte " + std::to_string(index + 1) + " of " + std::to_string(eeprom_size);
}

} // namespace

std::string line_report(const LineStop& stop, bool sending) {
    // As for a byte received: a port that gives up at once has lost its
    // device. Short, so that the message line holds it whole.
    if (sending && stop.waited_us < 1'000'000) return "the line ended at " + byte_of(stop.index);
    if (sending) return byte_of(stop.index) + " could not be sent within 1 s";
    std::string errors;
    const auto error = [&](uint16_t bit, const char* words) {
        if (stop.word & bit) errors += (errors.empty() ? "" : ", ") + std::string(words);
    };
    error(platform::line_framing, "a framing error");
    error(platform::line_parity, "a parity error");
    error(platform::line_overrun, "an overrun");
    if (stop.index < 0) {
        if (errors.empty()) return "the port stopped answering before any byte came";
        return errors + " on the line before any byte came";
    }
    if (stop.index == 0) {
        if (stop.waited_us < 1'000'000) return "the line ended before any byte came";
        return "no byte came for 1 s, although the port had one waiting";
    }
    const std::string after =
        " after byte " + std::to_string(stop.index) + " of " + std::to_string(eeprom_size);
    // The port answers at once when the device has gone (a lead pulled out,
    // the far end closed); a silent radio takes the whole second.
    if (errors.empty() && stop.waited_us < 1'000'000) return "the line ended" + after;
    if (errors.empty()) return "no byte came for 1 s" + after;
    return byte_of(stop.index) + " came with " + errors;
}

Received receive_from_radio(int com_port, std::span<uint8_t, eeprom_size> image,
                            const std::function<bool()>& give_up,
                            const std::function<void(int index)>& progress, LineStop* stop) {
    uint16_t first = 0;
    switch (wait_first_byte(com_port, give_up, first)) {
    case FirstByte::cancelled:
        return Received::cancelled;
    case FirstByte::line_error:
        if (stop) *stop = {-1, first};
        return Received::no_start;
    case FirstByte::arriving:
        break;
    }

    auto& port = platform::serial();
    // The poll has just seen this byte waiting; only its absence is looked
    // at, since a device that has gone (a pulled lead, the far end closed)
    // polls readable and then gives nothing.
    const int64_t first_asked_us = platform::clock().now_us();
    const uint16_t first_word = port.receive(com_port);
    if (first_word & platform::line_timeout) {
        if (stop) *stop = {0, first_word, platform::clock().now_us() - first_asked_us};
        return Received::broken;
    }
    image[0] = uint8_t(first_word);
    progress(0);
    // Only `progress` runs between two bytes: the radio does not wait.
    for (int i = 1; i < int(eeprom_size); ++i) {
        const int64_t asked_us = platform::clock().now_us();
        const uint16_t word = port.receive(com_port);
        if (word & receive_errors) {
            if (stop) *stop = {i, word, platform::clock().now_us() - asked_us};
            return Received::broken;
        }
        image[size_t(i)] = uint8_t(word);
        progress(i);
    }
    return image_sum(image) == image[sum_byte] ? Received::ok : Received::bad_sum;
}

Sent send_to_radio(int com_port, std::span<const uint8_t, eeprom_size> image,
                   const std::function<void()>& starting,
                   const std::function<void(int index)>& progress, LineStop* stop) {
    // The radio needs a second after the switch sequence before the first byte.
    delay(1000);
    starting();
    auto& port = platform::serial();
    for (int i = 0; i < int(eeprom_size); ++i) {
        // The radio stores each byte before it can take the next.
        delay(20);
        const int64_t asked_us = platform::clock().now_us();
        const uint16_t word = port.send(com_port, image[size_t(i)]);
        if (word & platform::line_timeout) {
            if (stop) *stop = {i, word, platform::clock().now_us() - asked_us};
            return Sent::not_connected;
        }
        progress(i);
    }
    return Sent::ok;
}

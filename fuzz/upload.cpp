// Reading the image from the radio, the radio sending arbitrary bytes at
// arbitrary times, with line errors and silences.
//
// Input: a flags byte (bit 0: unsaved changes before the read, bit 1: the
// operator answers yes to the overwrite question, bit 2: the lead gives no
// DSR, bit 3: COM2 is chosen, which is missing, bit 4: the UART loses bytes
// not fetched in time, bit 5: the operator presses Esc at the instructions),
// the radio's delay before its first byte in 2 ms, then two bytes per byte
// the radio sends: its value and its timing (below 200: that many 100 us
// later than the line allows; 200 to 239: it arrives with a line error;
// 240 and above: it and what follows never come).
//
// Properties: an image is taken only with a right sum; a clean transfer of a
// right image that the operator agrees to is taken byte for byte, with the
// file name from the image; otherwise the current data, file name and the
// screen stay as they were; unsaved changes stay marked unless the image
// replaced them; and the read never waits for input that cannot come.
#include "screens/transfers/transfers.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/fake_serial.h"
#include "platform/keys.h"
#include "support.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t line_errors[] = {platform::line_framing, platform::line_parity,
                                    platform::line_overrun, platform::line_timeout};

// The name the read must take over from an image: the base name up to its
// first zero, a point, then the extension up to its first zero.
std::string name_of(const std::array<uint8_t, eeprom_size>& image) {
    std::string name;
    for (size_t i = name_field; i < name_field + name_size && image[i]; ++i)
        name += char(image[i]);
    name += '.';
    for (size_t i = ext_field; i < ext_field + ext_size && image[i]; ++i)
        name += char(image[i]);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    fuzz::Reader in(data, size);
    const uint8_t flags = in.byte();
    const int64_t start_us = (int64_t(in.byte()) + 1) * 2'000;

    std::vector<uint8_t> bytes;
    std::vector<int64_t> offsets;
    size_t silent_from = platform::FakeSerial::never;
    std::vector<std::pair<size_t, uint16_t>> errors;
    int64_t at = start_us;
    while (!in.empty() && bytes.size() < 100) {
        const uint8_t value = in.byte();
        const uint8_t timing = in.byte();
        if (timing >= 240) {
            silent_from = bytes.size();
            break;
        }
        if (timing >= 200) errors.emplace_back(bytes.size(), line_errors[timing % 4]);
        if (!bytes.empty()) at += platform::FakeSerial::byte_us + (timing < 200 ? timing * 100 : 0);
        bytes.push_back(value);
        offsets.push_back(at);
    }

    Document doc;
    Settings settings;
    doc.data_edited = flags & 1;
    settings.com_port = (flags & 8) ? 1 : 0;
    doc.eeprom_data.fill(0xA5);
    const auto image_before = doc.eeprom_data;
    const std::string file_before = doc.curr_file;

    platform::FakeSerial radio(0);
    radio.set_dsr(!(flags & 4));
    radio.set_overrun(flags & 16);
    radio.radio_sends_at(bytes, offsets);
    if (silent_from != platform::FakeSerial::never) radio.silent_after(silent_from);
    for (const auto& [k, bits] : errors)
        radio.line_error_at(k, bits);
    platform::set_serial(&radio);

    fuzz::Session session;
    // The operator starts the read, waits until the radio has sent all it
    // will and the read has shown how it ended (a byte's time-out is a
    // second, the success mark stays two), then answers the overwrite
    // question and closes what is left. Waiting no longer than that keeps a
    // silent radio from costing seconds of polling on every run.
    const int64_t last_us = offsets.empty() ? start_us : offsets.back();
    session.screen.key((flags & 32) ? key::esc : key::space);
    session.screen.pause_ms(last_us / 1000 + 2'500);
    session.screen.key(platform::key_for_char((flags & 2) ? 'y' : 'n'));
    for (int i = 0; i < 3; ++i)
        session.screen.key(key::esc);
    const std::string screen_before = session.screen.screen_text();
    try {
        upload(doc, settings);
    } catch (const platform::HeadlessScriptExhausted&) {
        fuzz::fail("the read waited for input that never comes");
    }
    platform::set_serial(nullptr);

    const bool taken = doc.eeprom_data != image_before;
    if (taken) {
        fuzz::check(image_sum(doc.eeprom_data) == doc.eeprom_data[sum_byte],
                    "an image taken with a wrong sum");
        fuzz::check(doc.data_edited == 0,
                    "unsaved changes still marked after the image replaced them");
        fuzz::check(name_of(doc.eeprom_data) == doc.curr_file,
                    "the file name not taken from the image");
    } else {
        fuzz::check(file_before == doc.curr_file, "the file name changed without an image");
        fuzz::check(doc.data_edited == (flags & 1), "unsaved changes forgotten without an image");
        fuzz::check(session.screen.screen_text() == screen_before,
                    "the read left something on the screen");
    }

    // What must be taken: the radio's 70 bytes, clean and in time, with the
    // port in order and the operator agreeing. A byte 0 with a line error
    // and a UART that loses bytes are left open.
    bool clean = bytes.size() >= eeprom_size && !(flags & (4 | 8 | 16 | 32));
    for (const auto& [k, bits] : errors)
        clean = clean && k >= eeprom_size;
    if (clean && silent_from >= eeprom_size) {
        std::array<uint8_t, eeprom_size> sent;
        std::memcpy(sent.data(), bytes.data(), eeprom_size);
        const bool right = image_sum(sent) == sent[sum_byte];
        const bool agreed = !(flags & 1) || (flags & 2);
        if (right && agreed) {
            fuzz::check(doc.eeprom_data == sent, "a clean, right image not taken byte for byte");
        } else {
            fuzz::check(!taken, "an image taken that was wrong or declined");
        }
    }
    return 0;
}

#include "screens/transfers/transfers.h"

#include "platform/keys.h"
#include "platform/wire_record.h"
#include "transfer_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using test::Frame;

constexpr int line_row = 10;
const std::string lead_line = std::string(9, ' ') + "CHECK THE LEAD IS" + std::string(9, ' ');

std::string fixture(const char* name) {
    std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/tests/screens/wires/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

platform::WireRecord parsed(const std::string& text) {
    std::string error;
    const auto record = platform::parse_wire(text, error);
    EXPECT_TRUE(record) << error;
    return record.value_or(platform::WireRecord{});
}

// A read replayed from its record of the line: the same bytes at the same
// gaps from the fake radio.
class Replay : public test::TransferTest {
  protected:
    // Reads from the radio installed as the port; what the screen showed.
    std::pair<std::string, std::string> read_shown() {
        film.frames.clear();
        press(key::space);
        press(platform::key_for_char('k'));
        upload(doc, settings);
        const Frame* shown = film.find(line_row, 22, lead_line);
        if (!shown) return {"", ""};
        return {shown->text(line_row, 22, int(lead_line.size())), shown->row(24)};
    }
};

// The rx bytes of a record with their times from the first of them.
std::vector<std::pair<int64_t, uint8_t>> received(const platform::WireRecord& record) {
    std::vector<std::pair<int64_t, uint8_t>> bytes;
    int64_t first_us = -1;
    for (const platform::WireEvent& e : record.events) {
        if (e.kind != platform::WireEvent::rx || !e.byte) continue;
        if (first_us < 0) first_us = e.time_us;
        bytes.emplace_back(e.time_us - first_us, *e.byte);
    }
    return bytes;
}

TEST_F(Replay, AReplayedSilentReadFailsAsTheOriginal) {
    // The original, recorded as the program records every transfer.
    radio.radio_sends(test::bytes(test::sample_image()), 20'000);
    radio.silent_after(40);
    std::string text;
    const auto recording = [&](const platform::WireRecord& r, const std::string&) {
        text = platform::wire_text(r);
    };
    platform::WireRecorder recorder(lead, recording);
    platform::set_serial(&recorder);
    const auto original = read_shown();
    ASSERT_EQ(original.first, lead_line);
    EXPECT_EQ(radio.received(), 40u);
    EXPECT_NE(original.second.find("no byte came for 1 s after byte 40 of 70"), std::string::npos)
        << original.second;
    const std::string original_text = text;

    // The same bytes at the same gaps, and the same failure.
    platform::FakeSerial replayed;
    replayed.replay(parsed(original_text), 20'000);
    platform::WireRecorder again(replayed, recording);
    platform::set_serial(&again);
    EXPECT_EQ(read_shown(), original);
    EXPECT_EQ(replayed.received(), 40u);
    EXPECT_EQ(received(parsed(text)), received(parsed(original_text)));
}

// Recorded failures from the bench, played back against the full screen.
TEST_F(Replay, ARecordedFailureIsReproduced) {
    const struct {
        const char* file;
        size_t received;
        const char* reason;
    } cases[] = {
        // radio-sim --silent-after 40 on a pseudo-terminal, read by rq540.
        {"silent-after-40.wire", 40, "  /dev/ttyS0: no byte came for 1 s after byte 40 of 70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        platform::FakeSerial replayed;
        const platform::WireRecord bench = parsed(fixture(c.file));
        replayed.replay(bench, 20'000);
        std::string text;
        platform::WireRecorder recorder(replayed, [&](const platform::WireRecord& r,
                                                      const std::string&) { text = wire_text(r); });
        platform::set_serial(&recorder);
        const auto shown = read_shown();
        EXPECT_EQ(received(parsed(text)), received(bench)) << "the bench's own gaps";
        EXPECT_EQ(shown.first, lead_line);
        EXPECT_EQ(shown.second.substr(0, std::string(c.reason).size()), c.reason);
        EXPECT_EQ(replayed.received(), c.received);
    }
}

} // namespace

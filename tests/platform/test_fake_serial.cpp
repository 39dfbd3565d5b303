/*
 * Checks the fake serial port against a simulated clock, so delays of seconds cost no real time
 * and can be compared to the microsecond. A test scripts the radio's behaviour first, then drives
 * the port through the calls a program would make, and looks at both the returned word and how far
 * the clock moved. The fixture builds a new platform and radio for each test, so scripted faults
 * do not carry over.
 */
#include "platform/fake_serial.h"

#include "support/headless.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using platform::FakeSerial;

// Gives 70 bytes counting up from 0x40 to 0x85, so a received value tells its own position: 0x43
// is byte 3.
std::vector<uint8_t> image() {
    std::vector<uint8_t> bytes(70);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0x40));
    return bytes;
}

class Fake : public ::testing::Test {
  protected:
    int64_t now() { return pc.clock.now_us(); }
    test::HeadlessPlatform pc;
    FakeSerial radio;
};

// The 500 ms delay runs from the first status call, not from radio_sends. A wait ends at its limit
// or when data arrives, whichever is sooner: the first uses its full 10 ms, the second stops at
// 500 ms although it allows a second.
TEST_F(Fake, ImageArrivesAtLineSpeedAfterTheFirstLook) {
    radio.radio_sends(image(), 500'000);
    pc.clock.advance_ms(3000); // time before the first look does not count
    EXPECT_EQ(radio.status(0), platform::modem_dsr);
    const int64_t first_look = now();

    radio.wait_data(0, 10'000);
    EXPECT_EQ(now(), first_look + 10'000);
    EXPECT_EQ(radio.status(0) & platform::line_data_ready, 0);
    radio.wait_data(0, 1'000'000);
    EXPECT_EQ(now(), first_look + 500'000);
    EXPECT_NE(radio.status(0) & platform::line_data_ready, 0);

    for (size_t i = 0; i < 70; ++i) {
        EXPECT_EQ(radio.receive(0), image()[i]);
        // Byte 0 is ready at once; each later receive moves the clock on by one byte time.
        EXPECT_EQ(now(), first_look + 500'000 + int64_t(i) * FakeSerial::byte_us);
    }
    EXPECT_EQ(radio.received(), 70u);
    const int64_t last = now();
    // With all 70 bytes taken, a receive spends a full second before it reports the timeout.
    EXPECT_EQ(radio.receive(0), platform::line_timeout);
    EXPECT_EQ(now(), last + 1'000'000);
}

TEST_F(Fake, SilenceAndLineErrorsAtChosenBytes) {
    radio.radio_sends(image(), 0);
    // Positions count from 0, and the error is ORed into the word with its byte kept: 0x0800 |
    // 0x43 gives 0x0843. Silence after 5 bytes makes the sixth receive return 0x8000.
    radio.line_error_at(3, platform::line_framing);
    radio.silent_after(5);
    std::vector<uint16_t> words;
    for (int i = 0; i < 6; ++i)
        words.push_back(radio.receive(0));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x40, 0x41, 0x42, 0x0843, 0x44, 0x8000}));
}

TEST_F(Fake, UnfetchedByteIsOverrunWhenAsked) {
    radio.set_overrun(true);
    radio.radio_sends(image(), 0);
    EXPECT_EQ(radio.receive(0), 0x40);
    // Three byte times bring in 0x41, 0x42 and 0x43 with no one fetching. Only the newest is kept,
    // so two are lost and the overrun flag comes with 0x43.
    pc.clock.advance_us(3 * FakeSerial::byte_us);
    EXPECT_EQ(radio.receive(0), platform::line_overrun | 0x43);
    EXPECT_EQ(radio.lost(), 2u);
}

TEST_F(Fake, SendsAreRecordedWithTheirTimesUntilRefused) {
    // The index counts from 0: sends 0 and 1 pass and the third is refused. A refused send costs a
    // second and is not recorded.
    radio.refuse_sends_from(2);
    EXPECT_EQ(radio.send(0, 0x11), 0);
    pc.clock.advance_ms(20);
    EXPECT_EQ(radio.send(0, 0x22), 0);
    const int64_t before = now();
    EXPECT_EQ(radio.send(0, 0x33), platform::line_timeout);
    EXPECT_EQ(now(), before + 1'000'000);
    ASSERT_EQ(radio.sent().size(), 2u);
    EXPECT_EQ(radio.sent()[1].time_us - radio.sent()[0].time_us, 20'000);
    EXPECT_EQ(radio.sent_bytes(), (std::vector<uint8_t>{0x11, 0x22}));
}

TEST_F(Fake, InitAnswersForDsrAndMissingPorts) {
    EXPECT_EQ(radio.init(0, 0xE7).word, platform::modem_dsr);
    EXPECT_EQ(radio.settings(), 0xE7);
    EXPECT_EQ(radio.init(1, 0xE7).word, platform::line_timeout) << "only COM1 is there";
    EXPECT_EQ(radio.init(1, 0xE7).reason.fault, platform::PortFault::no_device);
    // A port without DSR still opens: its word is 0, which differs from the timeout word of a
    // missing port.
    radio.set_dsr(false);
    EXPECT_EQ(radio.init(0, 0xE7).word, 0);
    radio.set_open_fault(platform::PortFault::no_device);
    EXPECT_EQ(radio.init(0, 0xE7).word, platform::line_timeout);
}

TEST_F(Fake, OpenRefusesWithItsFaultAndCloseEndsTheHold) {
    radio.set_device("/dev/ttyUSB3");
    const platform::PortResult opened = radio.open(0, "/dev/ttyUSB3");
    EXPECT_EQ(opened.word, 0);
    EXPECT_FALSE(opened.reason);
    EXPECT_EQ(opened.reason.device, "/dev/ttyUSB3");
    EXPECT_EQ(radio.opened_device(), "/dev/ttyUSB3");
    EXPECT_TRUE(radio.is_open());
    EXPECT_TRUE(radio.lines_raised());
    radio.close(0);
    EXPECT_FALSE(radio.is_open());

    // The fault is set after the close, so the false from is_open below comes from the refused
    // open leaving nothing held.
    radio.set_open_fault(platform::PortFault::in_use);
    const platform::PortResult refused = radio.open(0, "/dev/ttyUSB3");
    EXPECT_EQ(refused.word, platform::line_timeout);
    EXPECT_EQ(refused.reason.fault, platform::PortFault::in_use);
    EXPECT_FALSE(radio.is_open());
}

} // namespace

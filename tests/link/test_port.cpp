#include "link/radio.h"

#include "platform/keys.h"
#include "transfer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::Image;

class Port : public test::TransferTest {};

TEST_F(Port, InitPortWantsTheDeviceAndDsr) {
    struct Case {
        const char* what;
        bool dsr, missing;
        int16_t com;
        int16_t ready;
    };
    const Case cases[] = {
        {"lead feeding DSR back", true, false, 0, 0},
        {"lead without DSR", false, false, 0, -1},
        {"device missing", true, true, 0, -1},
        {"COM2, where nothing is connected", true, false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeSerial port_radio;
        platform::set_serial(&port_radio);
        port_radio.set_dsr(c.dsr);
        port_radio.set_missing(c.missing);
        com_port = c.com;
        EXPECT_EQ(init_port(), c.ready);
        if (c.ready == 0) {
            EXPECT_TRUE(port_radio.lines_raised());
            EXPECT_EQ(port_radio.settings(), 0xE7) << "9600 baud, 8N2";
        }
    }
}

TEST_F(Port, FlushPortDropsOneWaitingByte) {
    radio.radio_sends({0x11, 0x22}, 0, 0);
    flush_port();
    EXPECT_EQ(radio.received(), 1u);
    EXPECT_EQ(radio.receive(0), 0x22);

    const int64_t before = now_us();
    flush_port();
    EXPECT_EQ(radio.received(), 2u) << "nothing was waiting, nothing read";
    EXPECT_EQ(now_us(), before) << "and nothing waited for";
}

// Neither transfer starts on a port that is not ready: the message box, a
// key to acknowledge it, and nothing else happens.
TEST_F(Port, TransfersRefuseAPortThatIsNotReady) {
    struct Transfer {
        const char* name;
        void (*run)();
    };
    for (const Transfer t : {Transfer{"upload", upload}, Transfer{"download", download}}) {
        for (const bool missing : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (missing ? ", device missing" : ", no DSR"));
            platform::FakeSerial port_radio;
            platform::set_serial(&port_radio);
            port_radio.set_missing(missing);
            port_radio.set_dsr(missing);
            port_radio.radio_sends(test::bytes(test::sample_image()), 0);
            eeprom_data.fill(0xEE);
            film.frames.clear();
            press(key::space);
            t.run();

            const test::Frame* shown = film.find(9, 22, "PROBLEM WITH COM PORT");
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->attr(9, 22), uint8_t(test::warning_colours[1]));
            EXPECT_TRUE(screen().script_empty()) << "the Space acknowledged the message";
            EXPECT_EQ(screen().row_text(9), std::string(80, ' '));
            EXPECT_EQ(port_radio.received(), 0u);
            EXPECT_TRUE(port_radio.sent().empty());
            Image untouched;
            untouched.fill(0xEE);
            EXPECT_EQ(eeprom_data, untouched);
            EXPECT_STREQ(curr_file, "noname.ch");
        }
    }
}

} // namespace

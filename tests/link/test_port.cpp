/*
 * Tests opening and flushing a radio's serial port against a fake one. init_port() tries the
 * device, reports a PortFault and keeps the port open only when there is none; release_port()
 * closes it again. The platform's clock shows whether a call waited.
 */
#include "link/port.h"

#include "support/headless.h"
#include "platform/fake_serial.h"

#include <functional>
#include <gtest/gtest.h>

#include <string>

namespace {

class Port : public ::testing::Test {
  protected:
    int64_t now_us() { return platform_.clock.now_us(); }

    test::HeadlessPlatform platform_;
    platform::FakeSerial radio;
    Lead lead{&radio, 0};
};

using platform::PortFault;

TEST_F(Port, InitPortWantsTheDeviceAndDsr) {
    struct Case {
        const char* what;
        bool dsr;
        PortFault open_fault;
        // Counted from 0, so 1 is COM2, which is refused although the fake port itself reports no
        // fault.
        int16_t com;
        PortFault fault;
    };
    const Case cases[] = {
        {"lead feeding DSR back", true, PortFault::none, 0, PortFault::none},
        {"lead without DSR", false, PortFault::none, 0, PortFault::no_dsr},
        {"device missing", true, PortFault::no_device, 0, PortFault::no_device},
        {"held by another program", true, PortFault::in_use, 0, PortFault::in_use},
        {"COM2, where nothing is connected", true, PortFault::none, 1, PortFault::no_device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeSerial port_radio;
        port_radio.set_dsr(c.dsr);
        port_radio.set_open_fault(c.open_fault);
        const Lead com{&port_radio, c.com};
        EXPECT_EQ(init_port(com, "/dev/ttyUSB0").fault, c.fault);
        // Holds for the refused cases too: the device name reaches the port whatever the outcome.
        EXPECT_EQ(port_radio.opened_device(), "/dev/ttyUSB0");
        if (c.fault == PortFault::none) {
            EXPECT_TRUE(port_radio.lines_raised());
            EXPECT_EQ(port_radio.settings(), 0xE7) << "9600 baud, 8N2";
            EXPECT_TRUE(port_radio.is_open());
            release_port(com);
        }
        EXPECT_FALSE(port_radio.is_open()) << "a refused port is not kept";
    }
}

TEST_F(Port, FlushPortDropsOneWaitingByte) {
    // Both bytes are waiting at once. The flush takes 0x11 and leaves 0x22 for receive(), which
    // brings the count of bytes read to 2.
    radio.radio_sends({0x11, 0x22}, 0, 0);
    flush_port(lead);
    EXPECT_EQ(radio.received(), 1u);
    EXPECT_EQ(radio.receive(0), 0x22);

    const int64_t before = now_us();
    flush_port(lead);
    EXPECT_EQ(radio.received(), 2u) << "nothing was waiting, nothing read";
    EXPECT_EQ(now_us(), before) << "and nothing waited for";
}

} // namespace

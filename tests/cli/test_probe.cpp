/*
 * Runs the probe command against a fake serial port and compares its report line by line. The
 * fixture installs the port, each case gives it one state or fault, and the report shows how far
 * the probe got before it stopped. A port that a transfer would refuse ends in exit_transfer, and
 * wrong arguments end in exit_usage.
 */
#include "cli_test.h"
#include "platform/fake_serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr const char* device = "/dev/ttyUSB2";

// Lends its FakeSerial to the platform and withdraws it in the destructor, before the member goes
// away.
class Probe : public test::CliTest {
  protected:
    Probe() {
        radio.set_device(device);
        platform::set_serial(&radio);
    }
    ~Probe() override { platform::set_serial(nullptr); }
    platform::FakeSerial radio;
};

TEST_F(Probe, ALeadWithoutDsrWouldNotServe) {
    const struct {
        bool dsr;
        int status;
        const char* lines;
    } cases[] = {
        {true, exit_ok, "modem lines: DSR on, CTS off, DCD off\n"},
        {false, exit_transfer,
         "modem lines: DSR off, CTS off, DCD off\n"
         "a transfer would refuse it: the lead does not return DSR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsr);
        // A fresh port drops what the last case left; it sits at the same address, so it stays
        // installed.
        radio = platform::FakeSerial();
        radio.set_device(device);
        radio.set_dsr(c.dsr);
        const test::Result r = run({"probe", "--port", device});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(radio.opened_device(), device);
        // The three opening lines are the same with and without DSR, because the port itself is in
        // order. A missing DSR shows only in the modem lines and in the verdict after them.
        EXPECT_EQ(r.out, std::string("opens: yes\n"
                                     "serial line: yes, set to 9600 baud 8N2\n"
                                     "free: yes, held for this probe alone\n") +
                             c.lines);
        EXPECT_EQ(radio.settings(), 0xE7) << "set up as a transfer sets it up";
        EXPECT_FALSE(radio.is_open()) << "the port is let go";
    }
}

// Each fault stops the report at its own step: permission at opening, not_serial after one yes,
// in_use after two. Nothing is printed for the steps that follow.
TEST_F(Probe, WhyThePortDoesNotOpen) {
    const struct {
        platform::PortFault fault;
        const char* out;
    } cases[] = {
        {platform::PortFault::permission,
         "opens: no: /dev/ttyUSB2: permission denied (join the dialout group)\n"},
        {platform::PortFault::not_serial,
         "opens: yes\nserial line: no: /dev/ttyUSB2: not a serial device\n"},
        {platform::PortFault::in_use,
         "opens: yes\nserial line: yes\nfree: no: /dev/ttyUSB2: in use by another program\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        radio = platform::FakeSerial();
        radio.set_device(device);
        radio.set_open_fault(c.fault);
        const test::Result r = run({"probe", "--port", device});
        EXPECT_EQ(r.status, exit_transfer);
        EXPECT_EQ(r.out, c.out);
    }
    // The port still has the in_use fault of the last case, so exit_usage shows that the arguments
    // are judged first.
    EXPECT_EQ(run({"probe"}).status, exit_usage);
    EXPECT_EQ(run({"probe", "--port", device, "extra"}).status, exit_usage);
}

} // namespace

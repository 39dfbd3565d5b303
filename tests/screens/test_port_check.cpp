/*
 * Runs upload and download against a fake serial port that either will not open or does not return
 * DSR, and checks that both refuse in the same way. The table of refusals is walked once per
 * transfer, with the port, document image, message line and recorded frames set afresh for each
 * pass. The key is queued before the transfer runs, and the box is looked up afterwards in the
 * recorded frames, since it is gone from the screen by then.
 */
#include "screens/transfers/transfers.h"

#include "model/document.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "transfer_fixture.h"

#include <functional>
#include <gtest/gtest.h>

#include <string>

namespace {

using test::Image;
using platform::PortFault;

class PortCheck : public test::TransferTest {};

// Neither transfer starts on a port that is not ready: the message box, the
// reason on the message line, a key to acknowledge them, and nothing else
// happens.
TEST_F(PortCheck, TransfersRefuseAPortThatIsNotReady) {
    struct Transfer {
        const char* name;
        std::function<void()> run;
    };
    struct Refusal {
        PortFault open_fault;
        bool dsr;
        const char* line;
    };
    // Each row has one thing wrong: the first port opens but lacks DSR, the others have DSR and
    // fail to open.
    const Refusal refusals[] = {
        {PortFault::none, false, "/dev/ttyUSB0: the lead does not return DSR"},
        {PortFault::no_device, true, "/dev/ttyUSB0: no such device"},
        {PortFault::permission, true, "/dev/ttyUSB0: permission denied (join the dialout group)"},
        {PortFault::in_use, true, "/dev/ttyUSB0: in use by another program"},
        {PortFault::not_serial, true, "/dev/ttyUSB0: not a serial device"},
    };
    for (const Transfer& t : {Transfer{"upload", [this] { upload(doc, settings); }},
                              Transfer{"download", [this] { download(doc, settings); }}}) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(t.name) + ": " + r.line);
            platform::FakeSerial port_radio;
            platform::set_serial(&port_radio);
            port_radio.set_device("/dev/ttyUSB0");
            port_radio.set_open_fault(r.open_fault);
            port_radio.set_dsr(r.dsr);
            // The radio has an image ready, so an upload that went ahead would have data to put
            // over the EE fill.
            port_radio.radio_sends(test::bytes(test::sample_image()), 0);
            doc.eeprom_data.fill(0xEE);
            const std::string before = "  before";
            for (size_t i = 0; i < before.size(); ++i)
                screen().write_cell(24, int(i), platform::make_cell(uint8_t(before[i]), 0x07));
            // Frames from the pass before hold the same box and would satisfy the search.
            film.frames.clear();
            press(key::space);
            t.run();

            const test::Frame* shown = film.find(9, 22, "PROBLEM WITH COM PORT");
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->attr(9, 22), uint8_t(test::warning_colours[1]));
            const std::string line = std::string("  ") + r.line;
            EXPECT_EQ(shown->row(24), line + std::string(80 - line.size(), ' '));
            EXPECT_EQ(shown->attr(24, 2), uint8_t(settings.msg_atr[1]));
            // This reads the screen itself, not a recorded frame: the reason has given way to the
            // text that was there.
            EXPECT_EQ(screen().row_text(24).substr(0, before.size()), before)
                << "put back with the box";
            EXPECT_TRUE(screen().script_empty()) << "the Space acknowledged the message";
            EXPECT_EQ(screen().row_text(9), std::string(80, ' '));
            EXPECT_EQ(port_radio.received(), 0u);
            EXPECT_TRUE(port_radio.sent().empty());
            Image untouched;
            untouched.fill(0xEE);
            EXPECT_EQ(doc.eeprom_data, untouched);
            EXPECT_STREQ(doc.curr_file, "noname.ch");
        }
    }
}

} // namespace

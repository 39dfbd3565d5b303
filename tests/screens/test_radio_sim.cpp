// The radio stand-in against the real serial port code: the transfers run on
// a pseudo-terminal in real time (a few seconds), the screen stays headless.
#include "screens/transfers/transfers.h"

#include "model/document.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "platform/serial.h"
#include "support/programs/radio_sim.h"
#include "transfer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class RadioSim : public ::testing::Test {
  protected:
    RadioSim() {
        // The line runs in real time; the screen and keys stay headless.
        platform::set_clock(nullptr);
        start_event_queue();
    }
    ~RadioSim() override {
        stop_event_queue();
        unsetenv("TAVO_COM1");
    }
    Document doc;
    Settings settings;

    void connect(const test::RadioSim& sim) {
        ASSERT_FALSE(sim.device().empty()) << "radio-sim names its device first: " << sim.output();
        setenv("TAVO_COM1", sim.device().c_str(), 1);
    }

    test::HeadlessPlatform pc;
    test::TempDir dir;
};

TEST_F(RadioSim, TakesTheImageWrittenAtTheRightPace) {
    // A busy machine may see a byte up to 15 ms late; bytes sent without
    // pacing still come a millisecond or so apart and are caught.
    test::RadioSim sim({"--receive", dir.file("got.ch"), "--timeout", "20", "--jitter", "15"});
    connect(sim);
    pc.screen.key(key::space);
    pc.screen.key(platform::key_for_char('k')); // ends the closing pause
    download(doc, settings);

    EXPECT_EQ(sim.finish(), 0) << sim.output();
    EXPECT_NE(sim.output().find("IMAGE RIGHT"), std::string::npos) << sim.output();
    std::vector<uint8_t> expected = test::bytes(doc.eeprom_data);
    expected.resize(78, 0x00); // channel 1 is VHF: the split is 0.0
    EXPECT_EQ(file_bytes(dir.file("got.ch")), expected);
}

TEST_F(RadioSim, SendsADataFileOnceThePortIsSetUp) {
    std::vector<uint8_t> file = test::bytes(test::sample_image());
    file.resize(78, 0x00);
    std::ofstream(dir.file("radio1.ch"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    test::RadioSim sim({"--send", dir.file("radio1.ch"), "--delay", "0.3", "--timeout", "20"});
    connect(sim);
    pc.screen.key(key::space);
    // Should the radio never start, these end the wait for it after some
    // 35,000 looks, well after the 0.3 s it should take.
    for (int i = 0; i < 20; ++i)
        pc.screen.key(platform::key_for_char('x'));
    pc.screen.key(key::esc);
    upload(doc, settings);

    EXPECT_EQ(doc.eeprom_data, test::sample_image());
    EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
    EXPECT_EQ(sim.finish(), 0) << sim.output();
    EXPECT_NE(sim.output().find("SENT 70 BYTES"), std::string::npos) << sim.output();
}

} // namespace

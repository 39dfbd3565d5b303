#include "model/data_layout.h"

#include "link/start_up_image.h"
#include "model/channel.h"
#include "model/document.h"
#include "model/hardware.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The data file's bytes: the start-up image (VHF), then `split` when given.
std::vector<uint8_t> file_bytes(std::optional<double> split) {
    std::vector<uint8_t> bytes(test::start_up_image.begin(), test::start_up_image.end());
    if (split) {
        const auto stored = encode_split(*split);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
    return bytes;
}

// The split loaded from a file with and without one in force, under each
// policy for a file that holds none.
TEST(DataLayout, LoadingPutsTheSplitInForceOrAsThePolicySays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<double> stored;
        SplitWhenNone none;
        double split;
    };
    const Case cases[] = {
        {"stored, kept policy", 7.5, SplitWhenNone::keep, 7.5},
        {"stored, band policy", -3.2, SplitWhenNone::band_default, -3.2},
        {"beyond the limit", 150.0, SplitWhenNone::keep, 99.9},
        {"below the limit", -150.0, SplitWhenNone::band_default, -99.9},
        {"none, kept", std::nullopt, SplitWhenNone::keep, -1.2},
        {"none, the VHF default", std::nullopt, SplitWhenNone::band_default, 0.0},
        {"no number, kept", nan, SplitWhenNone::keep, -1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.hardware.split = -1.2;
        doc.eeprom_data.fill(0xEE);
        load_data_bytes(doc, file_bytes(c.stored), c.none);
        EXPECT_DOUBLE_EQ(doc.hardware.split, c.split);
        EXPECT_EQ(doc.eeprom_data, test::start_up_image);
    }
}

TEST(DataLayout, SetRxDerivesTxFromTheSplit) {
    Hardware hw;
    hw.split = 0.6;
    Channel ch;
    hw.set_rx(ch, 146.52);
    EXPECT_DOUBLE_EQ(ch.rx_freq, 146.52);
    EXPECT_NEAR(ch.tx_freq, 147.12, 1e-9);
    // Past the band's top the transmit frequency is held to the band.
    hw.split = 5.0;
    hw.set_rx(ch, 172.0);
    EXPECT_LE(ch.tx_freq, 174.0);
    EXPECT_DOUBLE_EQ(ch.rx_freq, 172.0);
}

} // namespace

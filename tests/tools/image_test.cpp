// The image as radio-sim judges and spoils it: its sum, the band a data file
// it writes takes its split from, and the faults it sends on purpose.
#include "radio-sim/faults.h"
#include "radio-sim/image.h"

#include <gtest/gtest.h>

namespace radio_sim {
namespace {

// Channel 1's receive frequency, in BCD from byte 7, sets the band.
TEST(RadioSimImage, TheDefaultSplitFollowsTheBandOfChannelOne) {
    const struct {
        uint8_t rx[3];
        double split;
    } cases[] = {
        {{0x13, 0x40, 0x00}, 0.0}, // 134.000 MHz: the VHF band's lowest
        {{0x17, 0x40, 0x00}, 0.0}, // 174.000: its highest
        {{0x13, 0x39, 0x99}, 5.0}, {{0x17, 0x40, 0x01}, 5.0},
        {{0x45, 0x00, 0x00}, 5.0}, // 450.000: UHF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(c.rx[0]) << int(c.rx[1]) << int(c.rx[2]));
        Image image{};
        std::copy(std::begin(c.rx), std::end(c.rx), image.begin() + 7);
        EXPECT_EQ(default_split(image.data()), c.split);
    }
}

TEST(RadioSimImage, TheFaultsSpoilWhatIsSentAndAreNamed) {
    Image sound{};
    for (size_t i = 0; i + 1 < image_size; ++i)
        sound[i] = uint8_t(i * 7);
    sound[69] = sum_of(sound.data());
    const auto faults = [](bool bad_sum, std::optional<size_t> change_byte,
                           size_t silent_after = image_size) {
        return Faults{bad_sum, silent_after, change_byte};
    };
    const struct {
        Faults faults;
        size_t changed; // image_size for none
        int sum_off;    // what byte 69 is off the sum of bytes 0 to 68
        std::string named;
    } cases[] = {
        {faults(false, {}), image_size, 0, ""},
        {faults(true, {}), image_size, 1, " with a wrong sum"},
        {faults(false, 0), 0, 0, " with byte 0 changed"},
        {faults(true, 68), 68, 1, " with byte 68 changed with a wrong sum"},
        // Silence after some bytes is in what is sent, not in the image.
        {faults(false, {}, 10), image_size, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        Image image = sound;
        spoil(c.faults, image);
        for (size_t i = 0; i + 1 < image_size; ++i)
            EXPECT_EQ(image[i], i == c.changed ? uint8_t(sound[i] + 1) : sound[i]) << "byte " << i;
        EXPECT_EQ(image[69], uint8_t(sum_of(image.data()) + c.sum_off));
        EXPECT_EQ(described(c.faults), c.named);
    }
}

} // namespace
} // namespace radio_sim

/*
 * Checks the Hardware record with tables of cases: how it limits and rounds a frequency, what its
 * defaults change, and how it is written to and read from four bytes. Each case sets up its own
 * Hardware, makes one call and compares the fields or bytes. Two plain tests make several calls on
 * one object, because there the state left by an earlier call matters.
 */
#include "model/hardware.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

// auto_band 1 lets the frequency choose the band, so band_after may differ from band; with 0 the
// band stays and the frequency is moved into it.
struct FreqCase {
    int16_t band;
    int16_t spacing;
    int16_t auto_band;
    double in;
    double out;
    int16_t band_after;
};

class CheckFreq : public ::testing::TestWithParam<FreqCase> {};

TEST_P(CheckFreq, ClampsAndSnapsUpward) {
    const FreqCase& c = GetParam();
    Hardware hw;
    hw.band = c.band;
    hw.spacing = c.spacing;
    hw.auto_band = c.auto_band;
    double f = c.in;
    hw.check_freq(&f);
    // Compared exactly, so the result must be the very double the literal gives, with no rounding
    // error left over from the steps.
    EXPECT_EQ(f, c.out) << "in " << c.in;
    EXPECT_EQ(hw.band, c.band_after);
    EXPECT_EQ(hw.auto_band, 0);
}

// NaN compares false with every limit, so code that clamps with plain comparisons could let it
// through; the tables fix what it must become.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Two step grids apply together and the nearer point above wins: 146.531 goes to 146.53125 on the
// 6.25 kHz grid, not 146.535 on the 5 kHz one, while 450.001 goes to 450.01, not 450.0125. Zero
// gives 134.0 on VHF but 450.0 on UHF, although 399.0 gives the lower limit 400.0. When the band
// is open, 134.0 to 174.0 inclusive means VHF and anything else UHF.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckFreq,
    ::testing::Values(
        // VHF, steps 5.0 and 6.25 kHz
        FreqCase{0, 0, 0, 146.52, 146.52, 0}, FreqCase{0, 0, 0, 146.523, 146.525, 0},
        FreqCase{0, 0, 0, 146.521, 146.525, 0}, FreqCase{0, 0, 0, 146.531, 146.53125, 0},
        FreqCase{0, 0, 0, 146.506, 146.50625, 0}, FreqCase{0, 0, 0, 100.0, 134.0, 0},
        FreqCase{0, 0, 0, 180.0, 174.0, 0}, FreqCase{0, 0, 0, 0.0, 134.0, 0},
        FreqCase{0, 0, 0, -0.0, 134.0, 0}, FreqCase{0, 0, 0, 173.999, 174.0, 0},
        FreqCase{0, 0, 0, nan, 134.0, 0},
        // UHF, steps 10.0 and 12.5 kHz
        FreqCase{1, 1, 0, 450.012, 450.0125, 1}, FreqCase{1, 1, 0, 450.011, 450.0125, 1},
        FreqCase{1, 1, 0, 0.0, 450.0, 1}, FreqCase{1, 1, 0, 399.0, 400.0, 1},
        FreqCase{1, 1, 0, 600.0, 512.0, 1}, FreqCase{1, 1, 0, 450.001, 450.01, 1},
        // The band decided by the frequency
        FreqCase{1, 0, 1, 146.52, 146.52, 0}, FreqCase{0, 0, 1, 133.9, 400.0, 1},
        FreqCase{1, 0, 1, 174.0, 174.0, 0}, FreqCase{1, 0, 1, 134.0, 134.0, 0},
        FreqCase{0, 0, 1, 174.001, 400.0, 1}, FreqCase{0, 0, 1, 0.0, 450.0, 1},
        FreqCase{0, 0, 1, nan, 450.0, 1}));

TEST(CheckFreq, BandDecisionIsOneShot) {
    Hardware hw;
    hw.auto_band = 1;
    double f = 0.0;
    hw.check_freq(&f);
    ASSERT_EQ(hw.band, 1);
    // The first call chose UHF and cleared auto_band, so this VHF frequency is raised to the UHF
    // limit instead of switching the band back.
    f = 146.52;
    hw.check_freq(&f);
    EXPECT_EQ(hw.band, 1);
    EXPECT_EQ(f, 400.0);
}

TEST(Hardware, SetDefaultsLeavesTheBand) {
    Hardware hw;
    hw.band = 0;
    // The argument 1 selects the set of defaults but does not reach band, which stays at 0.
    hw.set_defaults(1);
    EXPECT_EQ(hw.band, 0);
    EXPECT_EQ(hw.spacing, 1);
    EXPECT_EQ(hw.if_freq, 45.1);
    EXPECT_EQ(hw.injection, 0);
    EXPECT_EQ(hw.ref_osc, 1);
    EXPECT_EQ(hw.prescaler, 0);
    EXPECT_EQ(hw.split, 5.0);

    hw.set_defaults(2);
    EXPECT_EQ(hw.spacing, 1);
    EXPECT_EQ(hw.split, 5.0);

    // Runs on an object still holding the other set, so each value checked here must really be
    // rewritten.
    hw.set_defaults(0);
    EXPECT_EQ(hw.spacing, 0);
    EXPECT_EQ(hw.if_freq, 21.4);
    EXPECT_EQ(hw.ref_osc, 0);
    EXPECT_EQ(hw.split, 0.0);
}

// privilege affects the fourth byte in these cases: 3 writes 0x96, 2 writes 0xFF.
struct BytesCase {
    int16_t privilege;
    int16_t prescaler, spacing, injection, ref_osc;
    double if_freq;
    std::array<uint8_t, 4> bytes;
};

class HardwareBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(HardwareBytes, Encodes) {
    const BytesCase& c = GetParam();
    Hardware hw;
    hw.prescaler = c.prescaler;
    hw.spacing = c.spacing;
    hw.injection = c.injection;
    hw.ref_osc = c.ref_osc;
    hw.if_freq = c.if_freq;
    std::array<uint8_t, 4> out{};
    // The low four bits of byte 0 are prescaler 8, spacing 4, injection 2 and ref_osc 1, under a
    // fixed high nibble of 5: spacing with ref_osc gives 0x55. The IF follows as BCD, 21.4
    // becoming 0x21 0x40.
    hw.format(out, c.privilege);
    EXPECT_EQ(out, c.bytes);
}

// The IF is limited to what three BCD digits hold.
INSTANTIATE_TEST_SUITE_P(
    Table, HardwareBytes,
    ::testing::Values(BytesCase{2, 0, 0, 0, 0, 21.4, {0x50, 0x21, 0x40, 0xFF}},
                      BytesCase{3, 0, 1, 0, 1, 45.1, {0x55, 0x45, 0x10, 0x96}},
                      BytesCase{2, 1, 0, 1, 0, 0.0, {0x5A, 0x00, 0x00, 0xFF}},
                      BytesCase{2, 1, 1, 1, 1, 99.9, {0x5F, 0x99, 0x90, 0xFF}},
                      BytesCase{2, 0, 0, 0, 0, 150.0, {0x50, 0x99, 0x90, 0xFF}},
                      BytesCase{2, 0, 0, 0, 0, 9999.0, {0x50, 0x99, 0x90, 0xFF}},
                      BytesCase{2, 0, 0, 0, 0, -3.5, {0x50, 0x00, 0x00, 0xFF}},
                      BytesCase{2, 0, 0, 0, 0, nan, {0x50, 0x00, 0x00, 0xFF}}));

struct DecodeCase {
    std::array<uint8_t, 4> bytes;
    int16_t prescaler, spacing, injection, ref_osc;
    double if_freq;
};

class HardwareDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HardwareDecode, DecodesAndKeepsTheRest) {
    const DecodeCase& c = GetParam();
    Hardware hw;
    // The four bytes carry neither band nor split, so both get values here that extract must leave
    // alone.
    hw.band = 1;
    hw.split = -7.5;
    hw.extract(c.bytes);
    EXPECT_EQ(hw.prescaler, c.prescaler);
    EXPECT_EQ(hw.spacing, c.spacing);
    EXPECT_EQ(hw.injection, c.injection);
    EXPECT_EQ(hw.ref_osc, c.ref_osc);
    EXPECT_EQ(hw.if_freq, c.if_freq);
    EXPECT_EQ(hw.band, 1);
    EXPECT_EQ(hw.split, -7.5);
}

// The high nibble of byte 0, the low nibble of byte 2 and byte 3 vary without effect. 0x2F counts
// as 2 x 10 + 15 = 35, and 0xA0 as 100, which is over the limit.
INSTANTIATE_TEST_SUITE_P(Table, HardwareDecode,
                         ::testing::Values(DecodeCase{{0x50, 0x21, 0x40, 0xFF}, 0, 0, 0, 0, 21.4},
                                           DecodeCase{{0x0F, 0x45, 0x1F, 0x00}, 1, 1, 1, 1, 45.1},
                                           DecodeCase{{0xA9, 0x00, 0x00, 0x96}, 1, 0, 0, 1, 0.0},
                                           // Nibbles count as numbers without a BCD check...
                                           DecodeCase{{0x56, 0x2F, 0x50, 0xFF}, 0, 1, 1, 0, 35.5},
                                           // ...and more than 99.9 MHz reads as 0.
                                           DecodeCase{{0x50, 0xA0, 0x00, 0xFF}, 0, 0, 0, 0, 0.0}));

} // namespace

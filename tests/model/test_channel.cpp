#include "model/channel.h"
#include "model/channel_records.h"
#include "model/channels.h"
#include "model/hardware.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Record = std::array<uint8_t, channel_bytes>;

// --- DCS complement, worked out from the code words ----------------------

// The Golay (23,12) code word of a DCS code: the data bits 100 and the nine
// code bits, followed by the remainder of data * x^11 divided by
// x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1.
uint32_t golay_word(uint32_t code) {
    const uint32_t data = 0b100u << 9 | code;
    uint32_t rem = data << 11;
    for (int bit = 22; bit >= 11; --bit)
        if (rem >> bit & 1) rem ^= 0xC75u << (bit - 11);
    return data << 11 | rem;
}

// The code word complemented and rotated until it reads 100 and a known code.
int inverted_code(uint32_t code, const std::vector<uint32_t>& codes) {
    constexpr uint32_t mask = (1u << 23) - 1;
    const uint32_t word = ~golay_word(code) & mask;
    for (int k = 0; k < 23; ++k) {
        const uint32_t rotated = (word << k | word >> (23 - k)) & mask;
        const uint32_t head = rotated >> 11;
        if (head >> 9 != 0b100) continue;
        for (uint32_t c : codes)
            if (c == (head & 0x1FF)) return static_cast<int>(c);
    }
    return -1;
}

TEST(DcsComplement, MatchesTheInvertedGolayCodeWord) {
    std::vector<uint32_t> codes; // codes[i - 1] is dcs_tab[i]
    for (std::size_t i = 1; i < dcs_tab.size(); ++i) {
        const char* t = dcs_tab[i];
        codes.push_back((t[0] - '0') * 64 + (t[1] - '0') * 8 + (t[2] - '0'));
    }
    EXPECT_EQ(dcs_complement[0], 0);
    for (std::size_t i = 1; i < dcs_tab.size(); ++i) {
        const int inverted = inverted_code(codes[i - 1], codes);
        ASSERT_GE(inverted, 0) << dcs_tab[i];
        const int16_t got = dcs_complement[i];
        ASSERT_TRUE(got >= 1 && got <= 104) << dcs_tab[i];
        EXPECT_EQ(codes[got - 1], static_cast<uint32_t>(inverted)) << dcs_tab[i];
    }
}

// --- sub-audio consistency -------------------------------------------------

struct SubAudioCase {
    int16_t rx_ctcss, rx_dcs, tx_ctcss, tx_dcs, in_use;
    int16_t tone_type, in_use_after;
};

class ChkSubAudio : public ::testing::TestWithParam<SubAudioCase> {};

TEST_P(ChkSubAudio, DerivesToneTypeAndUse) {
    const SubAudioCase& c = GetParam();
    Channel ch;
    ch.rx_ctcss = c.rx_ctcss;
    ch.rx_dcs = c.rx_dcs;
    ch.tx_ctcss = c.tx_ctcss;
    ch.tx_dcs = c.tx_dcs;
    ch.in_use = c.in_use;
    ch.tone_type = 2;
    ch.chk_sub_audio();
    EXPECT_EQ(ch.tone_type, c.tone_type);
    EXPECT_EQ(ch.in_use, c.in_use_after);
}

INSTANTIATE_TEST_SUITE_P(Table, ChkSubAudio,
                         ::testing::Values(SubAudioCase{0, 0, 0, 0, 0, 0, 0},
                                           SubAudioCase{0, 0, 0, 0, 1, 0, 1},
                                           SubAudioCase{12, 0, 0, 0, 0, 1, 1},
                                           SubAudioCase{0, 0, 0, 7, 0, 2, 1},
                                           SubAudioCase{0, 5, 3, 0, 0, 1, 1}));

// --- one record ------------------------------------------------------------

using test::make;

struct EncodeCase {
    Channel channel;
    Record bytes;
};

class ChannelEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ChannelEncode, WritesTheRecord) {
    Record out{};
    GetParam().channel.format(out);
    EXPECT_EQ(out, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelEncode,
    ::testing::Values(EncodeCase{make(1, 146.52, 146.52, 0, 0, 0, 0, 0, 0),
                                 {0x00, 0, 0, 0x14, 0x65, 0x20, 0x14, 0x65, 0x20}},
                      // The part below 1 kHz is dropped; binary fractions just under a kHz
                      // point are lifted back onto it, those under 100 Hz points are not.
                      EncodeCase{make(1, 450.0125, 134.14, 0, 0, 0, 0, 0, 1),
                                 {0x40, 0, 0, 0x45, 0x00, 0x12, 0x13, 0x41, 0x40}},
                      EncodeCase{make(1, 134.015, 146.53125, 0, 0, 0, 0, 0, 0),
                                 {0x00, 0, 0, 0x13, 0x40, 0x14, 0x14, 0x65, 0x31}},
                      // A tone in one direction only: the other is stored as 0xFF.
                      EncodeCase{make(1, 134.0, 134.0, 1, 12, 0, 0, 0, 0),
                                 {0x14, 11, 0xFF, 0x13, 0x40, 0x00, 0x13, 0x40, 0x00}},
                      EncodeCase{make(1, 134.0, 134.0, 2, 0, 0, 0, 8, 0),
                                 {0x3C, 0xFF, 7, 0x13, 0x40, 0x00, 0x13, 0x40, 0x00}},
                      // The tone type alone decides what is written.
                      EncodeCase{make(1, 134.0, 134.0, 0, 12, 0, 12, 0, 0),
                                 {0x00, 0, 0, 0x13, 0x40, 0x00, 0x13, 0x40, 0x00}},
                      // An empty channel keeps its tones but no frequencies.
                      EncodeCase{make(0, 146.52, 146.52, 1, 38, 0, 1, 0, 1),
                                 {0xC0 | 0x14, 37, 0, 0, 0, 0, 0, 0, 0}}));

struct ToneDecodeCase {
    Record bytes;
    int16_t tone_type, rx_ctcss, rx_dcs, tx_ctcss, tx_dcs;
};

class ToneDecode : public ::testing::TestWithParam<ToneDecodeCase> {};

TEST_P(ToneDecode, StaysInsideTheTables) {
    const ToneDecodeCase& c = GetParam();
    Channel ch;
    Hardware hw;
    ch.extract(c.bytes, hw);
    EXPECT_EQ(ch.tone_type, c.tone_type);
    EXPECT_EQ(ch.rx_ctcss, c.rx_ctcss);
    EXPECT_EQ(ch.rx_dcs, c.rx_dcs);
    EXPECT_EQ(ch.tx_ctcss, c.tx_ctcss);
    EXPECT_EQ(ch.tx_dcs, c.tx_dcs);
}

INSTANTIATE_TEST_SUITE_P(Table, ToneDecode,
                         ::testing::Values(
                             // Last entries of each table, and the first numbers past them.
                             ToneDecodeCase{{0x14, 37, 38}, 1, 38, 0, 0, 0},
                             ToneDecodeCase{{0x3C, 103, 104}, 2, 0, 104, 0, 0},
                             ToneDecodeCase{{0x14, 0xFE, 0xFF}, 1, 0, 0, 0, 0},
                             ToneDecodeCase{{0x3C, 0xFF, 0xFE}, 2, 0, 0, 0, 0},
                             // Presence bits clear: the numbers are not read.
                             ToneDecodeCase{{0x28, 5, 6}, 0, 0, 0, 0, 0},
                             // Decoder CTCSS with a DCS encoder: the encoder's kind wins.
                             ToneDecodeCase{{0x1C, 11, 7}, 2, 12, 0, 0, 8}));

TEST(Channels, InitKeepsTonesAndUsesChannelOne) {
    RadioSys rs;
    for (Channel& c : rs.chan) {
        c.in_use = 1;
        c.rx_ctcss = c.tx_ctcss = 5;
        c.tone_type = 1;
        c.tx_inhibit = 1;
    }
    rs.init(1);
    for (std::size_t i = 0; i < rs.chan.size(); ++i) {
        const Channel& c = rs.chan[i];
        EXPECT_EQ(c.in_use, i == 0 ? 1 : 0);
        EXPECT_EQ(c.rx_freq, 450.0);
        EXPECT_EQ(c.tx_freq, 450.0);
        EXPECT_EQ(c.rx_ctcss, 5);
        EXPECT_EQ(c.tone_type, 1);
        EXPECT_EQ(c.tx_inhibit, 1);
    }
}

} // namespace

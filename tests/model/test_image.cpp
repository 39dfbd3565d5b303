/*
 * Checks how a radio's hardware settings, six channels and file name become a fixed-size byte
 * image, and how such an image decodes. The free format takes hardware, channels, name and
 * privilege separately, while Document::format takes the first two from the document. On the way
 * back, Document::extract changes the document in place, and the free extract returns a Decoded
 * built from the image plus the hardware handed to it. Some tests look at single bytes or whole
 * images, some decode hand-made bytes, and RoundTrip sends four sets of settings through both
 * directions.
 */
#include "model/image.h"

#include "link/start_up_image.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr int dealer = 2, manufacturer = 3;

// A change to the document's start-up defaults or to the image layout shows up here as a byte
// difference. The sum is also compared with a literal, so changing image_sum alone fails too, even
// if the rest still matches.
TEST(Image, StartUpStateFormatsToTheKnownBytes) {
    const Document start;
    const Image expected = test::start_up_image;
    const Image image = format(start.hardware, start.globals.chan, start.curr_file, dealer);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(image_sum(image), 0x1F);
}

TEST(Image, ThePrivilegeMarksByteThree) {
    const Document start;
    EXPECT_EQ(start.format("x", dealer)[3], 0xFF);
    const Image image = start.format("x", manufacturer);
    EXPECT_EQ(image[3], 0x96);
    // image_sum runs on the finished image, with the sum byte in place, and must give the stored
    // value. So the sum belongs to the image that has 0x96 in it, not to the dealer's.
    EXPECT_EQ(image[sum_byte], image_sum(image));
}

// --- round trips -----------------------------------------------------------

Channel ch(int16_t in_use, double rx, double tx, int16_t tone_type = 0, int16_t rx_tone = 0,
           int16_t tx_tone = 0, int16_t tx_inhibit = 0) {
    Channel c;
    c.in_use = in_use;
    c.rx_freq = rx;
    c.tx_freq = tx;
    c.tone_type = tone_type;
    // The tone pair goes to the CTCSS fields for type 1 and to the DCS fields for type 2; the
    // other pair keeps Channel's defaults. With type 0 the tone arguments are dropped.
    if (tone_type == 1) {
        c.rx_ctcss = rx_tone;
        c.tx_ctcss = tx_tone;
    } else if (tone_type == 2) {
        c.rx_dcs = rx_tone;
        c.tx_dcs = tx_tone;
    }
    c.tx_inhibit = tx_inhibit;
    return c;
}

// One parameter set, filled by position in the table below, so the order of these fields has to
// match the order of the initialisers there.
struct Model {
    const char* what;
    int16_t band, spacing, prescaler, injection, ref_osc;
    double if_freq;
    std::array<Channel, 6> chan;
};

class RoundTrip : public ::testing::TestWithParam<Model> {};

// Two documents side by side: one formats, the other, holding different data
// and its cursor elsewhere, decodes; the first is left as it was.
TEST_P(RoundTrip, ExtractGivesBackWhatWasFormatted) {
    const Model& m = GetParam();
    Document source;
    source.hardware.band = m.band;
    source.hardware.spacing = m.spacing;
    source.hardware.prescaler = m.prescaler;
    source.hardware.injection = m.injection;
    source.hardware.ref_osc = m.ref_osc;
    source.hardware.if_freq = m.if_freq;
    source.globals.chan = m.chan;
    // The image is stored in the source before the copy is taken, so that the comparison after
    // decoding covers the image as well as the settings.
    source.eeprom_data = source.format("radio1.ch", dealer);
    const Document source_before = source;

    // Everything the image holds differs in the document that decodes it.
    Document doc;
    // 1 - x swaps 0 and 1, so band, prescaler and injection start at the opposite values and pass
    // below only if extract really takes them from the image.
    doc.hardware.band = int16_t(1 - m.band);
    doc.hardware.set_defaults(1 - m.band);
    doc.hardware.prescaler = int16_t(1 - m.prescaler);
    doc.hardware.injection = int16_t(1 - m.injection);
    // The image has no split, so this value has to be there still after decoding.
    doc.hardware.split = -12.5;
    for (Channel& c : doc.globals.chan)
        c = ch(1, 1.0, 2.0, 1, 3, 4, 1);
    // extract sets cur_chan and top_chan back to 0 but leaves cur_field alone. All three start
    // away from 0 so that the checks can tell a reset from a value left as it was.
    doc.globals.cur_chan = 5;
    doc.globals.top_chan = 2;
    doc.globals.cur_field = 4;

    doc.extract(source.eeprom_data);

    EXPECT_EQ(source.eeprom_data, source_before.eeprom_data);
    EXPECT_EQ(source.hardware.band, m.band);
    EXPECT_EQ(source.hardware.split, source_before.hardware.split);
    EXPECT_EQ(doc.hardware.band, m.band);
    EXPECT_EQ(doc.hardware.spacing, m.spacing);
    EXPECT_EQ(doc.hardware.prescaler, m.prescaler);
    EXPECT_EQ(doc.hardware.injection, m.injection);
    EXPECT_EQ(doc.hardware.ref_osc, m.ref_osc);
    // Doubles are compared exactly here and for the channels below: decoding must arrive at the
    // very value a literal such as 146.53125 gives, with no rounding remainder.
    EXPECT_EQ(doc.hardware.if_freq, m.if_freq);
    EXPECT_EQ(doc.hardware.split, -12.5);
    EXPECT_EQ(doc.hardware.auto_band, 0);
    EXPECT_EQ(doc.globals.cur_chan, 0);
    EXPECT_EQ(doc.globals.top_chan, 0);
    EXPECT_EQ(doc.globals.cur_field, 4);
    // An unused channel comes back at the default of the band. In the first model, channel 4 goes
    // in with 150.0 and 155.0 and both are decoded as 134.0.
    const double band_default = m.band == 0 ? 134.0 : 450.0;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("CH-" + std::to_string(i + 1));
        const Channel& want = m.chan[i];
        const Channel& got = doc.globals.chan[i];
        EXPECT_EQ(got.in_use, want.in_use);
        // An empty channel's frequencies are not stored.
        EXPECT_EQ(got.rx_freq, want.in_use ? want.rx_freq : band_default);
        EXPECT_EQ(got.tx_freq, want.in_use ? want.tx_freq : band_default);
        // Unlike frequencies, tones are stored for unused channels too: channel 5 of the second
        // model is not in use and still keeps type 1 with tones 5 and 5.
        EXPECT_EQ(got.tone_type, want.tone_type);
        EXPECT_EQ(got.rx_ctcss, want.rx_ctcss);
        EXPECT_EQ(got.rx_dcs, want.rx_dcs);
        EXPECT_EQ(got.tx_ctcss, want.tx_ctcss);
        EXPECT_EQ(got.tx_dcs, want.tx_dcs);
        EXPECT_EQ(got.tx_inhibit, want.tx_inhibit);
    }
}

// Each spacing has two step sizes, and the frequencies use both: 146.52 MHz is a multiple of 5 kHz
// but not of 6.25 kHz, 146.53125 MHz the other way round. The tests are named by index because
// GoogleTest does not allow the spaces and dots of the descriptions in a name.
INSTANTIATE_TEST_SUITE_P(
    Models, RoundTrip,
    ::testing::Values(Model{"VHF, 5.0 and 6.25 kHz",
                            0,
                            0,
                            1,
                            1,
                            0,
                            21.4,
                            {ch(1, 146.52, 146.52), ch(1, 146.53125, 146.50625, 1, 12, 12),
                             ch(1, 134.015, 173.99375, 2, 1, 8, 1), ch(0, 150.0, 155.0),
                             ch(1, 146.525, 146.52, 1, 38, 0), ch(1, 174.0, 134.0, 2, 0, 104)}},
                      Model{"VHF, 10.0 and 12.5 kHz",
                            0,
                            1,
                            0,
                            0,
                            1,
                            99.9,
                            {ch(1, 146.5125, 150.0375), ch(1, 160.01, 173.9875, 1, 0, 7),
                             ch(0, 0.0, 0.0), ch(1, 134.0125, 134.02, 2, 52, 52, 1),
                             ch(0, 170.0, 170.0, 1, 5, 5), ch(1, 171.9625, 171.9625)}},
                      Model{"UHF, 10.0 and 12.5 kHz",
                            1,
                            1,
                            0,
                            0,
                            1,
                            45.1,
                            {ch(1, 450.0125, 455.0125), ch(1, 400.0, 511.9875, 1, 0, 1),
                             ch(0, 420.0, 425.0), ch(1, 469.9875, 469.99, 2, 17, 0),
                             ch(1, 512.0, 400.01, 2, 52, 52), ch(1, 433.0, 433.0, 0, 0, 0, 1)}},
                      Model{"UHF, 5.0 and 6.25 kHz",
                            1,
                            0,
                            1,
                            1,
                            1,
                            0.0,
                            {ch(1, 450.00625, 462.55625, 1, 20, 20), ch(1, 400.005, 511.99375),
                             ch(1, 450.0, 455.0, 2, 104, 1), ch(0, 0.0, 0.0), ch(0, 480.0, 480.0),
                             ch(1, 499.99375, 500.0, 0, 0, 0, 1)}}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

// --- decoding foreign images -----------------------------------------------

TEST(Image, TheNameFieldIsCutBetweenCharacters) {
    const struct {
        const char* name;
        std::string base, ext;
    } cases[] = {
        {"dir/\xC3\x84rgerli.ch", "\xC3\x84rgerli", "ch"}, // 8 bytes, whole
        {"aaaaaaa\xC3\x84.ch", "aaaaaaa", "ch"},           // the last character would be cut in two
        {"abc.\xC3\xA9\xC3\xA9", "abc", "\xC3\xA9"},       // two 2-byte characters in 3 bytes
        {"aaaaaaa\xC4x.ch", "aaaaaaa\xC4", "ch"},          // no UTF-8: cut at 8
    };
    const Document start;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = start.format(c.name, dealer);
        // Reads a field up to its first NUL. A field filled to the last byte has no NUL; find then
        // gives npos and substr keeps the whole text.
        const auto field = [&](size_t at, size_t size) {
            std::string text(image.begin() + long(at), image.begin() + long(at + size));
            return text.substr(0, text.find('\0'));
        };
        EXPECT_EQ(field(name_field, name_size), c.base);
        EXPECT_EQ(field(ext_field, ext_size), c.ext);
    }
}

// Zero bytes decode as band 1 with all six channels in use at 450.0. split is carried over from
// the hardware passed in, and that object itself stays at band 0, since the result is returned
// separately.
TEST(Image, AllZeroImage) {
    const Image zeros{};
    Hardware before;
    before.split = 3.5;
    const Decoded decoded = extract(zeros, before);
    EXPECT_EQ(decoded.hardware.band, 1);
    EXPECT_EQ(decoded.hardware.prescaler, 0);
    EXPECT_EQ(decoded.hardware.spacing, 0);
    EXPECT_EQ(decoded.hardware.injection, 0);
    EXPECT_EQ(decoded.hardware.ref_osc, 0);
    EXPECT_EQ(decoded.hardware.if_freq, 0.0);
    EXPECT_EQ(decoded.hardware.split, 3.5);
    EXPECT_EQ(before.band, 0);
    for (const Channel& c : decoded.chan) {
        EXPECT_EQ(c.in_use, 1);
        EXPECT_EQ(c.tone_type, 0);
        EXPECT_EQ(c.rx_freq, 450.0);
        EXPECT_EQ(c.tx_freq, 450.0);
    }
}

TEST(Image, EmptyChannelOneMakesTheBandUhf) {
    // Channel 2 holds a VHF channel at 146.520 MHz.
    Image image{};
    image[0] = 0x50;
    image[4] = 0x80;
    // The nine bytes of channel 2, which start at byte 13. The frequency is written with one
    // decimal digit per half byte, so 0x14, 0x65, 0x20 reads 146.520; it stands here twice.
    const std::array<uint8_t, 9> vhf = {0x00, 0, 0, 0x14, 0x65, 0x20, 0x14, 0x65, 0x20};
    std::copy(vhf.begin(), vhf.end(), image.begin() + 13);
    const Decoded decoded = extract(image, Hardware{});
    EXPECT_EQ(decoded.hardware.band, 1);
    EXPECT_EQ(decoded.chan[0].in_use, 0);
    EXPECT_EQ(decoded.chan[0].rx_freq, 450.0);
    // With the band taken as UHF, the 146.520 in the bytes comes out as 400.0, whereas the unused
    // channel 1 gets the default 450.0.
    EXPECT_EQ(decoded.chan[1].rx_freq, 400.0);
}

// --- the name field --------------------------------------------------------

struct NameCase {
    const char* name;
    std::string field; // bytes 58 to 68
};

class NameField : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameField, StaysInsideItsElevenBytes) {
    const Hardware hw;
    const RadioSys rs;
    const Image image = format(hw, rs.chan, GetParam().name, dealer);
    // Built from a range, not from a C string, so that the NUL padding takes part in the
    // comparison.
    EXPECT_EQ(std::string(image.begin() + 58, image.begin() + 69), GetParam().field);
    EXPECT_EQ(image[69], image_sum(image));
    // The same data under another name must give the same first 58 bytes, so a long name cannot
    // spill backwards into the settings.
    const Image reference = format(hw, rs.chan, "", dealer);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 58, reference.begin()));
}

using namespace std::string_literals;

// The s suffix keeps the NULs inside the expected fields. Directories are dropped up to the last
// slash, and the rest is split at its first dot, so a.b.c gives "a" and "b.c". Each part is then
// cut or padded to 8 and 3 bytes: averylongname.chan becomes "averylon" and "cha".
INSTANTIATE_TEST_SUITE_P(Table, NameField,
                         ::testing::Values(NameCase{"noname.ch", "noname\0\0ch\0"s},
                                           NameCase{"RADIO1.CH", "RADIO1\0\0CH\0"s},
                                           NameCase{"12345678.abc", "12345678abc"s},
                                           NameCase{"averylongname.chan",
                                                    "averylonchan"s.substr(0, 11)},
                                           NameCase{"radio1", "radio1\0\0\0\0\0"s},
                                           NameCase{"my.dir/sub/site.ch", "site\0\0\0\0ch\0"s},
                                           NameCase{"/abs/path/", "\0\0\0\0\0\0\0\0\0\0\0"s},
                                           NameCase{"a.b.c", "a\0\0\0\0\0\0\0b.c"s},
                                           NameCase{".ch", "\0\0\0\0\0\0\0\0ch\0"s}));

} // namespace

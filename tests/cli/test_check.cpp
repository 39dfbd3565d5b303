/*
 * Checks what the check command prints and returns for sound, damaged and missing data files. A
 * test writes a good file through the fixture, changes chosen bytes of its contents, repairs the
 * sum where the sum is not the point, writes the result back and runs the command on it. Because
 * the output is compared whole in the fault cases, a second finding fails the test as surely as a
 * missing one.
 */
#include "cli_test.h"

#include "platform/file_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

using test::channel;
using test::slurp;
using test::spit;

// Byte offsets in a data file.
constexpr size_t ch1 = 4, ch2 = 13;

// Byte 69 made right again after a change.
void reseal(std::string& bytes) {
    // Byte 69 is the low 8 bits of the sum of bytes 0 to 68. The cast to uint8_t matters where
    // char is signed, since bytes from 0x80 up would otherwise be subtracted. Call this after the
    // last change to those bytes; the string needs at least 70.
    bytes[69] = char(std::accumulate(bytes.begin(), bytes.begin() + 69, 0u,
                                     [](unsigned sum, char b) { return sum + uint8_t(b); }));
}

// Stores the double's bit pattern in bytes 70 to 77, lowest byte first. They lie outside the
// summed range, so no reseal is needed.
void put_split(std::string& bytes, double split) {
    const auto bits = std::bit_cast<uint64_t>(split);
    for (size_t i = 0; i < 8; ++i)
        bytes[70 + i] = char(bits >> (8 * i));
}

class Check : public test::CliTest {
  protected:
    // A sound VHF file: CH-1 with CTCSS both ways, CH-2 plain, the rest empty.
    std::string sound() {
        return make_file(
            "plan.ch",
            {0, 0.0, {channel(146.52, 146.52, tone_ctcss, 12, 12), channel(150.0, 150.0)}});
    }
};

TEST_F(Check, SoundFileHasNoFaults) {
    sound();
    const test::Result r = run({"check", "plan.ch"});
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_EQ(r.out, "plan.ch: no faults found\n");
}

// A name in UTF-8 or with a control in it, in a UTF-8 locale and in any
// other, on the line of each finding.
TEST_F(Check, PrintsTheFileNameAsItsCharacters) {
    // The printed name must be the same under both settings, hence one expected string for the two
    // passes.
    for (const bool utf8 : {true, false}) {
        platform::set_names_are_utf8(utf8);
        for (const test::PrintedName& name : test::printed_names) {
            SCOPED_TRACE(testing::Message() << name.printed << (utf8 ? " in UTF-8" : " in C"));
            std::string bytes = make_file(name.bytes, {0, 0.0, {channel(146.52, 146.52)}});
            EXPECT_EQ(run({"check", name.bytes}).out, name.printed + ": no faults found\n");
            // Adding one always breaks the sum, even when FF wraps to 00.
            bytes[69] = char(uint8_t(bytes[69]) + 1);
            spit(name.bytes, bytes);
            EXPECT_THAT(run({"check", name.bytes}).out,
                        testing::StartsWith(name.printed + ": the sum is wrong"));
        }
    }
    // The setting is global to the process and would carry over into later tests.
    platform::set_names_are_utf8(false);
}

// Each fault in a file that has only that one.
TEST_F(Check, FindsEachFault) {
    // Changes within bytes 0 to 68 are resealed, or the wrong sum would be reported as a second
    // fault.
    const struct {
        std::function<void(std::string&)> spoil;
        const char* finding;
    } cases[] = {
        {[](std::string& b) { b.resize(75); },
         "is 75 bytes long; a data file is 78 (the radio's 70-byte image and the default split)"},
        {[](std::string& b) { b.resize(70); },
         "is 70 bytes long: the radio's image without the default split"},
        {[](std::string& b) { b.resize(12); },
         "is 12 bytes long, too short to hold the radio's 70-byte image"},
        {[](std::string& b) { b[69] = char(uint8_t(b[69]) + 1); },
         "the sum is wrong: byte 69 holds AD, but bytes 0 to 68 add up to AC"},
        {[](std::string& b) {
             // The digits are weighted even when they are no decimals: 2 x 10 + 15 + 0.4 = 35.4.
             b[1] = char(0x2F);
             reseal(b);
         },
         "first IF is stored as the digits 2, 15, 4, which are not all decimal digits; it loads "
         "as 35.4 MHz"},
        {[](std::string& b) {
             // Tones are stored from 0 and reported from 1, so a stored 40 is tone 41.
             b[ch1 + 1] = char(40);
             reseal(b);
         },
         "CH-1: decoder tone 41 is past the 38 CTCSS tones; it loads as off"},
        {[](std::string& b) {
             b[ch2] = char(0x3C);
             // FF in the decoder's byte counts as no tone, which leaves the encoder as the one
             // fault.
             b[ch2 + 1] = char(0xFF);
             b[ch2 + 2] = char(104);
             reseal(b);
         },
         "CH-2: encoder tone 105 is past the 104 DCS codes; it loads as off"},
        {[](std::string& b) {
             // Replaces the upper four bits and keeps the lower ones, so nothing else about the
             // hardware changes.
             b[0] = char((uint8_t(b[0]) & 0x0F) | 0x70);
             reseal(b);
         },
         "the hardware flags' upper bits are 7, where the radio defines 5; they are written as 5"},
        {[](std::string& b) {
             b[ch2] = char(uint8_t(b[ch2]) | 0x02);
             reseal(b);
         },
         "CH-2: flag bits 02 are set, which the radio does not define; it loads without them"},
        {[](std::string& b) {
             b[ch1] = char(0x34);
             reseal(b);
         },
         "CH-1: the decoder uses DCS and the encoder CTCSS, but a channel has one kind; it loads "
         "with the decoder off"},
        {[](std::string& b) {
             // Two digits to a byte, highest first: 14 65 23 is 146.523 MHz. The nearest raster
             // points are 146.520 and 146.525, and the latter is closer by 1 kHz.
             b[ch2 + 5] = char(0x23); // 146.523 MHz
             b[ch2 + 3] = char(0x14);
             b[ch2 + 4] = char(0x65);
             reseal(b);
         },
         "CH-2: receive frequency is stored as 146.523 MHz, which is not a point of the channel "
         "raster (steps 5.0 and 6.25 kHz); it loads as 146.52500 MHz"},
        {[](std::string& b) {
             // CH-2 transmits on 150.000, so changing the first byte from 15 to 18 makes 180.000,
             // which is pulled back to the band's edge.
             b[ch2 + 6] = char(0x18); // 180.000 MHz
             reseal(b);
         },
         "CH-2: transmit frequency is stored as 180.000 MHz, outside the VHF band (134.0 to "
         "174.0 MHz); it loads as 174.00000 MHz"},
        {[](std::string& b) {
             // The A stands in the 0.1 MHz place and is worth 10 x 0.1, so 150 becomes 151.
             b[ch2 + 4] = char(0x0A);
             reseal(b);
         },
         "CH-2: receive frequency bytes 15 0A 00 are not six decimal digits; it loads as "
         "151.00000 MHz"},
        {[](std::string& b) { put_split(b, 150.0); },
         "the default split is 150.0 MHz, beyond -99.9 .. +99.9 MHz; it loads as +99.9 MHz"},
        {[](std::string& b) { put_split(b, std::nan("")); },
         "the default split is not a number; it loads as the band's default"},
    };
    const std::string good = sound();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding);
        // Each case spoils a fresh copy, so faults do not add up from one case to the next.
        std::string bytes = good;
        c.spoil(bytes);
        spit("plan.ch", bytes);
        const test::Result r = run({"check", "plan.ch"});
        EXPECT_EQ(r.status, exit_faults);
        EXPECT_EQ(r.out, std::string("plan.ch: ") + c.finding + "\n");
    }
}

TEST_F(Check, EveryFileGiven) {
    sound();
    std::string bad = slurp("plan.ch");
    // Drops the 8 bytes of the split and leaves the image with its valid sum.
    bad.resize(70);
    spit("bad.ch", bad);
    const test::Result r = run({"check", "plan.ch", "bad.ch", "missing.ch"});
    // The missing file decides the status over the fault in bad.ch. Findings go to standard output
    // and the missing file to standard error.
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.out, "plan.ch: no faults found\n"
                     "bad.ch: is 70 bytes long: the radio's image without the default split\n");
    EXPECT_EQ(r.err, "rq540 check: missing.ch does not exist\n");
}

} // namespace

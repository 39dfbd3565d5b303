/*
 * Runs rq540 diff on two data files, on several files against one plan and on a file against an
 * image read over a fake serial port, and checks rows, notes and exit status. Inputs start from
 * the plan in site(), changed either as a Plan before make_file or as raw bytes through patched().
 * Equal plans give exit_ok even when notes are printed, a difference in the plan gives
 * exit_faults, and a comparison that could not be made gives a code for its cause.
 */
#include "cli/json.h"
#include "cli_test.h"
#include "platform/fake_serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using test::channel;
using test::slurp;
using test::spit;
using ::testing::HasSubstr;

// UHF, split 5.0: CH-1 CTCSS 100.0 both ways, CH-2 DCS 023, the rest empty.
test::Plan site() {
    // Returned by value, so each test changes its own copy.
    return {1,
            5.0,
            {channel(450.0, 455.0, tone_ctcss, 12, 12), channel(446.125, 446.125, tone_dcs, 1, 1)}};
}

// The file's bytes with `change` made, sealed with a right sum again.
std::string patched(std::string file, const std::function<void(std::string&)>& change) {
    // `file` is a copy and needs at least 70 bytes. The change comes before the sum is taken, so
    // whatever it puts in byte 69 is overwritten.
    change(file);
    unsigned sum = 0;
    // Byte 69 gets the low eight bits of the sum of bytes 0 to 68: a sum of 0x1234 is stored as
    // 0x34. Bytes after 69 are not counted, so a change there needs no new sum.
    for (size_t i = 0; i < 69; ++i)
        sum += uint8_t(file[i]);
    file[69] = char(sum);
    return file;
}

// Each test starts with the site() plan as a.ch, its bytes in `a` and an empty directory b. Those
// bytes are what patched() alters and what the fake radio sends.
class Diff : public test::CliTest {
  protected:
    Diff() {
        a = make_file("a.ch", site());
        std::filesystem::create_directory("b");
    }
    std::string a;
    // A file named as a.ch, so that its name field is the same.
    const char* b = "b/a.ch";
};

TEST_F(Diff, EachKindOfDifferenceInTheScreensWords) {
    // Builds the second plan as site() with one change made, so the rows expected are those of the
    // change alone.
    const auto with = [](const std::function<void(test::Plan&)>& change) {
        test::Plan p = site();
        change(p);
        return p;
    };
    // A change of tone kind gives rows under both names: CH-2 going from DCS 023 to CTCSS 67.0 on
    // receive shows a CTCSS decoder row and a DCS one. Its CTCSS encoder is off on both sides and
    // gives none.
    const struct {
        const char* what;
        test::Plan b;
        std::vector<std::string> lines;
    } cases[] = {
        {"split", with([](test::Plan& p) { p.split = 0.6; }), {"DEFAULT SPLIT 5.0 -> 0.6"}},
        {"receive frequency",
         with([](test::Plan& p) { p.channels[0].rx_freq = 451.0; }),
         {"CH-1 RX FREQ 450.00000 -> 451.00000"}},
        {"transmitter inhibited",
         with([](test::Plan& p) { p.channels[0].tx_inhibit = 1; }),
         {"CH-1 TX FREQ 455.00000 -> inhibited"}},
        {"a CTCSS tone",
         with([](test::Plan& p) { p.channels[0].tx_ctcss = 13; }),
         {"CH-1 ENCODER CTCSS 100.0 -> 103.5"}},
        {"no tones",
         with([](test::Plan& p) { p.channels[0] = channel(450.0, 455.0); }),
         {"CH-1 DECODER CTCSS 100.0 -> off", "CH-1 ENCODER CTCSS 100.0 -> off"}},
        {"DCS to CTCSS",
         with([](test::Plan& p) { p.channels[1] = channel(446.125, 446.125, tone_ctcss, 1, 0); }),
         {"CH-2 DECODER CTCSS off -> 67.0", "CH-2 DECODER DCS 023 -> off",
          "CH-2 ENCODER DCS 023 -> off"}},
        {"a channel taken into use, in order after the hardware",
         with([](test::Plan& p) {
             p.split = -2.5;
             p.channels.push_back(channel(440.0, 445.0, tone_none, 0, 0, 1));
             p.channels[0].rx_freq = 450.5;
         }),
         {"DEFAULT SPLIT 5.0 -> -2.5", "CH-1 RX FREQ 450.00000 -> 450.50000",
          "CH-3 RX FREQ not in use -> 440.00000", "CH-3 TX FREQ not in use -> inhibited"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_file(b, c.b);
        const test::Result r = run({"diff", "a.ch", b});
        EXPECT_EQ(r.status, exit_faults) << r.err;
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(Diff, HardwareRowsAsTheFormNamesThem) {
    // Prescaler 1/128 and IF 21.4 MHz.
    spit("b.ch", patched(a, [](std::string& f) {
             // The OR sets the prescaler bit and leaves the rest of byte 0 alone. Bytes 1 and 2
             // hold the IF with a decimal digit in each half, 21 40 for 21.40 MHz.
             f[0] = char(uint8_t(f[0]) | 0x08);
             f[1] = 0x21;
             f[2] = 0x40;
         }));
    const test::Result r = run({"diff", "a.ch", "b.ch"});
    EXPECT_EQ(r.status, exit_faults);
    EXPECT_EQ(r.out, "PRESCALAR 1/64 -> 1/128\nIF 45.1 -> 21.4\n");

    // The start of the output is enough here, because the two files also differ in split, channels
    // and name.
    make_file("vhf.ch", {0, 0.0, {channel(146.52, 146.52)}});
    const test::Result band = run({"diff", "a.ch", "vhf.ch"});
    EXPECT_EQ(band.status, exit_faults);
    EXPECT_THAT(band.out, ::testing::StartsWith("FREQ BAND UHF -> VHF\nCHAN STEP 10.0,12.5KHZ -> "
                                                "5.0,6.25KHZ\nIF 45.1 -> 21.4\n"));
}

// What is not the plan is noted and does not count.
TEST_F(Diff, TheSamePlanWhateverTheOtherBytes) {
    // The name field is bytes 58 to 68, eight for the name and three for the extension. Zero bytes
    // are padding and are not shown, so N, 01, W and XY come out as N\x01W.XY. The length 11 is
    // passed because the string would otherwise end at the first zero byte.
    const struct {
        const char* what;
        std::string b;
        std::vector<std::string> notes;
    } cases[] = {
        {"the same file", a, {}},
        {"an empty channel's record",
         patched(a, [](std::string& f) { f[23] = 0x45; }),
         {"note: bytes outside the plan differ: 23 00 -> 45"}},
        {"name field and privilege byte",
         patched(a,
                 [](std::string& f) {
                     f[3] = char(0x96);
                     f.replace(58, 11, std::string("N\x01W\0\0\0\0\0XY\0", 11));
                 }),
         {"note: name field a.ch -> N\\x01W.XY", "note: privilege byte FF (dealer) -> 96 "
                                                 "(manufacturer)"}},
        // Valid UTF-8 in the name is shown as it is, other bytes as escapes.
        {"a name field in UTF-8",
         patched(a,
                 [](std::string& f) {
                     f.replace(58, 11, std::string("\xc3\x85S\x9b\0\0\0\0XY\0", 11));
                 }),
         {"note: name field a.ch -> \xc3\x85S\\x9b.XY"}},
        // A 70-byte file holds no split to compare.
        {"no split", patched(a.substr(0, 70), [](std::string&) {}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit("b.ch", c.b);
        const test::Result r = run({"diff", "a.ch", "b.ch"});
        EXPECT_EQ(r.status, exit_ok) << r.err;
        std::string expected;
        for (const std::string& line : c.notes)
            expected += line + "\n";
        EXPECT_EQ(r.out, expected);
    }
    // The split counts when both hold one.
    make_file(b, {1, 0.6, site().channels});
    // b.ch is still the 70-byte file of the last case, so the split 0.6 has nothing to be compared
    // with; against a.ch, which holds 5.0, it counts. A case added at the end of the table would
    // change what this checks.
    EXPECT_EQ(run({"diff", b, "b.ch"}).status, exit_ok);
    EXPECT_EQ(run({"diff", b, "a.ch"}).out, "DEFAULT SPLIT 0.6 -> 5.0\n");
}

TEST_F(Diff, MistakesAndFilesThatCannotBeRead) {
    spit("short.ch", a.substr(0, 40));
    // Argument mistakes come first, then the file, and only then the port: with /dev/x and a
    // missing file the message is about the file.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"diff", "a.ch"}, exit_usage, "rq540 diff: give two data files, or --port DEV and one"},
        {{"diff", "--port", "/dev/x", "a.ch", "a.ch"},
         exit_usage,
         "rq540 diff: give --port DEV and one data file"},
        {{"diff", "--wait", "2", "a.ch", "a.ch"},
         exit_usage,
         "rq540 diff: --wait goes with --port"},
        {{"diff", "a.ch", "missing.ch"}, exit_file, "rq540 diff: missing.ch does not exist"},
        {{"diff", "short.ch", "a.ch"},
         exit_file,
         "rq540 diff: short.ch is too short to hold the radio's 70-byte image"},
        // The file is read before the radio is asked.
        {{"diff", "--port", "/dev/x", "missing.ch"},
         exit_file,
         "rq540 diff: missing.ch does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const test::Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
    }
    // No case may have opened a port, those with --port included.
    EXPECT_EQ(no_radio.opened_device(), "");
}

// Each file against the one plan, as diff FILE PLAN compares them, headed
// by its name; a file that cannot be read is named and passed over.
TEST_F(Diff, AgainstOnePlanComparesEachFile) {
    // c.ch differs from the plan in a frequency and in its name, so it gives both a row and a
    // note. Rows run from the file to the plan, 451.0 to 450.0.
    make_file(b, site());
    test::Plan other = site();
    other.channels[0].rx_freq = 451.0;
    make_file("c.ch", other);
    const struct {
        std::vector<std::string> files;
        int status;
        const char* out;
    } cases[] = {
        {{b}, exit_ok, "b/a.ch: the same plan\n"},
        {{b, "c.ch"},
         exit_faults,
         "b/a.ch: the same plan\n"
         "c.ch: CH-1 RX FREQ 451.00000 -> 450.00000\n"
         "c.ch: note: name field c.ch -> a.ch\n"},
        {{"missing.ch", "c.ch", b},
         exit_file,
         "c.ch: CH-1 RX FREQ 451.00000 -> 450.00000\n"
         "c.ch: note: name field c.ch -> a.ch\n"
         "b/a.ch: the same plan\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> args = {"diff", "--against", "a.ch"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const test::Result r = run(args);
        // With a missing file and a difference in one run, exit_file wins over exit_faults, and
        // the files after the missing one are still compared.
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.status == exit_file ? "rq540 diff: missing.ch does not exist\n" : "");
    }
    // A missing plan ends the run at once, since no file could be compared with it.
    const test::Result r = run({"diff", "--against", "missing.ch", b});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rq540 diff: missing.ch does not exist\n");
}

// Puts a fake serial port behind the tests that use --port.
class DiffRadio : public Diff {
  protected:
    DiffRadio() {
        radio.set_device(port);
        platform::set_serial(&radio);
    }
    // The pointer is cleared while `radio` still exists, as members are destroyed after the
    // destructor body. Left set, it would dangle into the next test.
    ~DiffRadio() override { platform::set_serial(nullptr); }
    static constexpr const char* port = "/dev/ttyUSB3";
    platform::FakeSerial radio;
};

TEST_F(DiffRadio, ReadsTheRadioFirstAndLeavesTheSplitOut) {
    test::Plan other = site();
    other.split = 0.6;
    other.channels[1].rx_freq = 446.5;
    make_file("b.ch", other);
    // The radio sends the first 70 bytes, the image without the split. b.ch has split 0.6 against
    // 5.0 in a.ch, and no row may say so.
    radio.radio_sends(std::vector<uint8_t>(a.begin(), a.begin() + 70), 300'000);
    const test::Result r = run({"diff", "--port", port, "b.ch"});
    EXPECT_EQ(r.status, exit_faults) << r.err;
    EXPECT_EQ(radio.opened_device(), port);
    EXPECT_FALSE(radio.is_open());
    EXPECT_EQ(r.err, "Move CH selector from Ch 1 to Ch 2\n");
    EXPECT_EQ(r.out, "CH-2 RX FREQ 446.12500 -> 446.50000\nnote: name field a.ch -> b.ch\n");

    // The image is queued again for the second run. Both JSON texts are parsed before they are
    // compared, so spacing does not count; frequencies are strings, which keeps 446.50000 with its
    // zeros.
    radio.radio_sends(std::vector<uint8_t>(a.begin(), a.begin() + 70), 300'000);
    const test::Result json = run({"diff", "--json", "--port", port, "b.ch"});
    EXPECT_EQ(json.status, exit_faults) << json.err;
    EXPECT_EQ(Json::parse(json.out), Json::parse(R"({"command": "diff", "port": "/dev/ttyUSB3",
        "to": "b.ch", "differences": [{"field": "CH-2 RX FREQ", "before": "446.12500",
        "after": "446.50000"}], "notes": ["note: name field a.ch -> b.ch"]})"));
}

TEST_F(DiffRadio, AFailedReadIsAFailedTransfer) {
    std::vector<uint8_t> bad(a.begin(), a.begin() + 70);
    // The sum byte goes up by one while the data stay the same, so the two cannot match.
    ++bad[69];
    const struct {
        std::function<void(platform::FakeSerial&)> radio_does;
        const char* message;
    } cases[] = {
        {[&](platform::FakeSerial& r) { r.radio_sends(bad, 1000); },
         "rq540 diff: CHECKSUM ERROR: the image arrived damaged\n"},
        {[](platform::FakeSerial& r) { r.radio_sends({}, 0); },
         "rq540 diff: the radio did not start sending within 1.5 s\n"},
        {[](platform::FakeSerial& r) { r.set_open_fault(platform::PortFault::in_use); },
         "rq540 diff: PROBLEM WITH COM PORT: /dev/ttyUSB3: in use by another program\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Assigning a new FakeSerial clears what the last case set but keeps the object's address,
        // so the pointer given to set_serial stays good. The device name goes with the old state
        // and has to be set again.
        radio = platform::FakeSerial();
        radio.set_device(port);
        c.radio_does(radio);
        const test::Result r = run({"diff", "--port", port, "--wait", "1.5", "a.ch"});
        // A damaged image, a silent radio and a port that will not open share this status, so the
        // message tells them apart.
        EXPECT_EQ(r.status, exit_transfer);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(radio.is_open()) << "the port is let go";
    }
}

} // namespace

#include "cli_test.h"

#include "platform/file_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using test::channel;

class Show : public test::CliTest {};

// The print-out's lines, its rule in Unicode line characters for a
// terminal, and no page eject.
TEST_F(Show, WritesThePrintOutLayout) {
    make_file("plan.ch", {1,
                          5.0,
                          {channel(450.0125, 455.0125, tone_ctcss, 1, 1), Channel{},
                           channel(440.0, 445.0, tone_dcs, 1, 1)}});
    const test::Result r = run({"show", "plan.ch"});
    ASSERT_EQ(r.status, exit_ok) << r.err;

    std::string rule = std::string(12, ' ');
    for (int i = 0; i < 52; ++i)
        rule += "\u2500";
    const std::string expected_tail =
        "Channel Data\n"
        "\n"
        "                         Decoders                      Encoders\n"
        "             Rx Freq.   CTCSS   DCS       Tx Freq.    CTCSS   DCS\n" +
        rule + "-\n\n" +
        "    CH-1    450.01250    67.0   off      455.01250     67.0   off\n\n"
        "    CH-2    ---.-----   -----   ---      ---.-----    -----   ---\n\n"
        "    CH-3    440.00000    off    023      445.00000     off    023\n\n"
        "    CH-4    ---.-----   -----   ---      ---.-----    -----   ---\n\n"
        "    CH-5    ---.-----   -----   ---      ---.-----    -----   ---\n\n"
        "    CH-6    ---.-----   -----   ---      ---.-----    -----   ---\n\n"
        "\n";
    ASSERT_GE(r.out.size(), expected_tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - expected_tail.size()), expected_tail);
    EXPECT_NE(r.out.find("\n                                                   File Name: "
                         "plan.ch     \n"),
              std::string::npos);
    EXPECT_NE(r.out.find("     Band                     :  UHF (400.0 .. 512.0MHz)\n"
                         "     Ref Osc                  :  INT\n"
                         "     First IF                 :  45.1MHz (LOWER side)\n"),
              std::string::npos);
}

// The channel list's dashes for a transmitter that cannot transmit, where
// the printed report keeps the stored frequency.
TEST_F(Show, MarksAnInhibitedTransmitter) {
    make_file("plan.ch", {1,
                          5.0,
                          {channel(450.0125, 455.0125, tone_ctcss, 1, 1),
                           channel(440.0, 445.0, tone_dcs, 1, 2, 1)}});
    const test::Result r = run({"show", "plan.ch"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_NE(r.out.find("\n    CH-1    450.01250    67.0   off      455.01250     67.0   off\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n    CH-2    440.00000    off    023      ---.-----     off    025"
                         "   (transmit inhibited)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("445.00000"), std::string::npos);
}

// A file of another length than a data file's is refused; one of the right
// length with faults is shown as it loads, after its faults are named.
TEST_F(Show, RefusesWrongLengthsAndNamesFaultsFirst) {
    for (const size_t size : {size_t(0), size_t(12), size_t(77), size_t(79), size_t(17402)}) {
        SCOPED_TRACE(size);
        test::spit("odd.ch", std::string(size, 'x'));
        const test::Result r = run({"show", "odd.ch"});
        EXPECT_EQ(r.status, exit_file);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "rq540 show: odd.ch is not a data file (" + std::to_string(size) +
                             " bytes; a data file has 78)\n");
    }

    std::string file = make_file("plan.ch", {1, 5.0, {channel(450.0, 450.0)}});
    file[7] = char(0x99); // CH-1 receives on 999.000 MHz; the sum is left wrong
    test::spit("plan.ch", file);
    const test::Result r = run({"show", "plan.ch"});
    EXPECT_EQ(r.status, exit_ok) << r.err;
    EXPECT_THAT(r.err, ::testing::StartsWith("rq540 show: plan.ch: the sum is wrong"));
    EXPECT_THAT(r.err, ::testing::HasSubstr("\nrq540 show: plan.ch: CH-1: receive frequency is "
                                            "stored as 990.000 MHz, outside the UHF band"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("    CH-1    512.00000    off    off      450.00000"));

    test::spit("image.ch", file.substr(0, 70));
    EXPECT_EQ(run({"show", "image.ch"}).status, exit_ok) << "an image without its split";
}

// Many files in one run, each print-out whole and in order; one that
// cannot be read is named and the rest are still shown.
TEST_F(Show, ShowsEveryFileGiven) {
    make_file("one.ch", {1, 5.0, {channel(450.0125, 455.0125)}});
    make_file("two.ch", {0, 0.0, {channel(146.52, 146.52)}});
    const test::Result each = run({"show", "one.ch"});
    const test::Result r = run({"show", "one.ch", "missing.ch", "two.ch"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.err, "rq540 show: missing.ch does not exist\n");
    EXPECT_EQ(r.out, each.out + run({"show", "two.ch"}).out);
    EXPECT_EQ(run({"show", "one.ch", "two.ch"}).status, exit_ok);
}

// The name line keeps its layout, padded to 12 characters, with a name in
// UTF-8 or with a control in it, in a UTF-8 locale and in any other.
TEST_F(Show, PrintsTheFileNameAsItsCharacters) {
    for (const bool utf8 : {true, false}) {
        platform::set_names_are_utf8(utf8);
        for (const test::PrintedName& name : test::printed_names) {
            SCOPED_TRACE(testing::Message() << name.printed << (utf8 ? " in UTF-8" : " in C"));
            make_file(name.bytes, {0, 0.0, {channel(146.52, 146.52)}});
            const test::Result r = run({"show", name.bytes});
            ASSERT_EQ(r.status, exit_ok) << r.err;
            const std::string padding(12 - name.characters, ' ');
            EXPECT_NE(
                r.out.find("\n                                                   File Name: " +
                           name.printed + padding + "\n\n"),
                std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
        }
    }
    platform::set_names_are_utf8(false);
}

} // namespace

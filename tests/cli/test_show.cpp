#include "cli_test.h"

#include <gtest/gtest.h>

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

} // namespace

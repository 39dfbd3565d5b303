// The fleet's roster: each row's image made from the plan and its cells, and
// a roster with faults refused whole, every fault named, before any port.
#include "cli/cli_test.h"
#include "cli/roster.h"

#include <filesystem>
#include <fstream>

namespace {

using test::CliTest;

// The tests share plan.ch, which the constructor makes, and differ in the roster they write beside
// it. Most call read_roster directly and look at its rows and faults; the later ones go through
// the fleet command, where exit status, standard error and the port are what counts.
class FleetRoster : public CliTest {
  protected:
    // Band 0, split 0.6, two channels that send and receive on one frequency. Neither uses the
    // split, so a TX of RX plus 0.6 in a row's image can only come from a roster cell. CH-3 and up
    // stay empty.
    FleetRoster() {
        Channel ch1;
        ch1.in_use = 1;
        ch1.rx_freq = ch1.tx_freq = 146.0;
        Channel ch2;
        ch2.in_use = 1;
        ch2.rx_freq = ch2.tx_freq = 147.0;
        make_file("plan.ch", {0, 0.6, {ch1, ch2}});
    }

    // Binary mode keeps the bytes as given, which the size bound below depends on. The temporary
    // stream closes at the end of the statement, so the file is complete before anything reads it.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The row's image decoded as a read from the radio would be.
    static Decoded decoded(const RosterRow& row) { return extract(row.image, Hardware{}); }
};

TEST_F(FleetRoster, CellsSetTheirFieldsAsTheScreensDo) {
    // CH-2's TX column stands apart from its RX column, so FB03 shows that the two are weighed
    // together. FB04 has a tag and nothing else.
    write("roster.csv", "tag,CH-2 RX FREQ,CH-3 TX FREQ,CH-1 DECODER CTCSS,CH-2 ENCODER DCS,"
                        "REF OSC,CH-2 TX FREQ\n"
                        "FB01,150.0,,100.0,,INT,\n"
                        "FB02,,inhibited,,023,,\n"
                        "FB03,151.0,,,,,152.5\n"
                        "FB04,,,,,,\n");
    const Roster roster = read_roster("roster.csv", "plan.ch");
    // The message is evaluated only when the check fails, so faults[0] is not touched on an empty
    // list.
    ASSERT_TRUE(roster.faults.empty()) << roster.faults[0].text();
    ASSERT_EQ(roster.rows.size(), 4u);
    // The roster was named by a relative path; the path kept is absolute.
    EXPECT_EQ(roster.path, (std::filesystem::current_path() / "roster.csv").string());

    const Decoded fb01 = decoded(roster.rows[0]);
    EXPECT_DOUBLE_EQ(fb01.chan[1].rx_freq, 150.0);
    // 150.0 + 0.6 = 150.6, although the plan has CH-2 sending on its receive frequency.
    EXPECT_DOUBLE_EQ(fb01.chan[1].tx_freq, 150.6) << "RX alone sets TX to RX plus the split";
    // Tones are held as places in a table counted from 1: 67.0 is 1 and 100.0 is 12.
    EXPECT_EQ(fb01.chan[0].rx_ctcss, 12); // 100.0
    EXPECT_EQ(fb01.chan[0].tx_ctcss, 12) << "the encoder follows the decoder";
    EXPECT_EQ(fb01.hardware.ref_osc, 1);

    const Decoded fb02 = decoded(roster.rows[1]);
    // CH-3 is empty in the plan, so the one cell "inhibited" must also put the channel in use.
    EXPECT_TRUE(fb02.chan[2].in_use);
    EXPECT_TRUE(fb02.chan[2].tx_inhibit);
    EXPECT_EQ(fb02.chan[1].tx_dcs, 1); // 023
    EXPECT_EQ(fb02.hardware.ref_osc, 0) << "an empty cell keeps the plan's";

    const Decoded fb03 = decoded(roster.rows[2]);
    EXPECT_DOUBLE_EQ(fb03.chan[1].rx_freq, 151.0);
    // With the split alone this would be 151.6; the row's own TX cell wins.
    EXPECT_DOUBLE_EQ(fb03.chan[1].tx_freq, 152.5) << "both given, both set, whatever their order";

    const Image plan = roster.rows[3].image;
    // The file is longer than the image: its first 70 bytes are what goes to the radio.
    const auto file = test::slurp("plan.ch");
    EXPECT_EQ(std::vector<uint8_t>(plan.begin(), plan.end()),
              std::vector<uint8_t>(file.begin(), file.begin() + 70))
        << "a row without cells gets the plan as write would send it";
}

TEST_F(FleetRoster, APlanColumnNamesAnotherFileBesideTheRoster) {
    std::filesystem::create_directory("jobs");
    Channel uhf;
    uhf.in_use = 1;
    uhf.rx_freq = uhf.tx_freq = 450.0;
    make_file("jobs/uhf.ch", {1, 5.0, {uhf}});
    // uhf.ch is named without its directory and exists only in jobs, so it has to be looked up
    // from the roster's place. V1 leaves the cell empty and falls back to plan.ch. The band and
    // split follow the row's plan: 451.0 is taken as UHF and gives 451.0 + 5.0 = 456.0, while
    // 150.0 is taken as VHF.
    write("jobs/roster.csv", "tag,plan,CH-1 RX FREQ\nU1,uhf.ch,451.0\nV1,,150.0\n");
    const Roster roster = read_roster("jobs/roster.csv", "plan.ch");
    ASSERT_TRUE(roster.faults.empty()) << roster.faults[0].text();
    const Decoded u1 = decoded(roster.rows[0]);
    EXPECT_DOUBLE_EQ(u1.chan[0].rx_freq, 451.0);
    EXPECT_DOUBLE_EQ(u1.chan[0].tx_freq, 456.0);
    EXPECT_DOUBLE_EQ(decoded(roster.rows[1]).chan[0].rx_freq, 150.0);
}

TEST_F(FleetRoster, EveryFaultIsNamedByLineAndColumn) {
    struct Case {
        const char* csv;
        std::vector<std::string> faults; // each a part of one fault's text
    };
    const std::vector<Case> cases = {
        {"tag,CH-7 RX FREQ,FREQ BAND,DEFAULT SPLIT\nA,,,\n",
         {"line 1, CH-7 RX FREQ: is no field", "line 1, FREQ BAND: the band is the plan's",
          "line 1, DEFAULT SPLIT: the default split is not held"}},
        {"tag,CH-2 RX FREQ\nA,180.0\nB,abc\nC,150.0031\nD,\n",
         {"line 2, CH-2 RX FREQ: 180.0 is not in the plan's band",
          "line 3, CH-2 RX FREQ: abc is not a frequency",
          "line 4, CH-2 RX FREQ: 150.0031 is not on the plan's channel step"}},
        {"tag\nA\nB\nA\n\"\"\nbad tag\n",
         {"line 4, tag: A is the tag of line 2 too", "line 5, tag: the tag is required",
          "line 6, tag: bad tag is no tag"}},
        {"CH-1 RX FREQ\n150.0\n", {"line 1, tag: the column is required"}},
        {"tag,CH-1 DECODER CTCSS,CH-1 RX FREQ,PRESCALAR\nA,99.9,not in use,1/32\n",
         {"CH-1 DECODER CTCSS: 99.9 is no CTCSS tone", "CH-1 RX FREQ: channel 1 is always in use",
          "PRESCALAR: 1/32 is not one of 1/64, 1/128"}},
        {"tag,plan\nA,missing.ch\n", {"line 2, plan: missing.ch"}},
    };
    for (const Case& c : cases) {
        write("roster.csv", c.csv);
        const Roster roster = read_roster("roster.csv", "plan.ch");
        std::string all;
        for (const RosterFault& f : roster.faults)
            all += f.text() + "\n";
        // The count catches a fault too many, which the search for the wanted parts would pass
        // over. The order of the faults is not checked.
        EXPECT_EQ(roster.faults.size(), c.faults.size()) << c.csv << "\n" << all;
        for (const std::string& part : c.faults)
            EXPECT_NE(all.find(part), std::string::npos) << c.csv << "\nwanted: " << part << "\n"
                                                         << all;
    }
}

TEST_F(FleetRoster, ARosterPastItsBoundIsRefusedUnread) {
    std::string csv = "tag\n";
    // The loop includes the limit itself, so it writes 10001 rows, one more than allowed.
    for (size_t i = 0; i <= roster_rows_limit; ++i)
        csv += "R" + std::to_string(i) + "\n";
    write("roster.csv", csv);
    Roster roster = read_roster("roster.csv", "plan.ch");
    ASSERT_EQ(roster.faults.size(), 1u);
    EXPECT_NE(roster.faults[0].why.find("10001 rows, more than the 10000"), std::string::npos);

    // One long row keeps the row count low, so it is the size that refuses: 4 bytes of header, the
    // limit in x, and a newline.
    write("roster.csv", "tag\n" + std::string(roster_bytes_limit, 'x') + "\n");
    roster = read_roster("roster.csv", "plan.ch");
    ASSERT_EQ(roster.faults.size(), 1u);
    EXPECT_NE(roster.faults[0].why.find("larger than 4 MiB"), std::string::npos);
}

TEST_F(FleetRoster, ABadRosterRefusesTheRunBeforeAnyPortOrLedger) {
    // A header, a cell and a tag are wrong at once, and one run has to report all three.
    write("roster.csv", "tag,Colour,CH-2 RX FREQ\nA,red,180.0\nA,,\n");
    const test::Result r = run({"fleet", "plan.ch", "--roster", "roster.csv", "--port", "/dev/a",
                                "--port", "/dev/b"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_NE(r.err.find("line 1, Colour: is no field"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 2, CH-2 RX FREQ: 180.0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3, tag: A is the tag of line 2 too"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    EXPECT_TRUE(no_radio.opened_device().empty());
}

// The roster is sound and the test leaves the ledger as the base fixture has it, off, so that
// alone stops the run.
TEST_F(FleetRoster, TheRunNeedsTheLedger) {
    write("roster.csv", "tag\nA\n");
    const test::Result r = run({"fleet", "plan.ch", "--roster", "roster.csv", "--port", "/dev/a"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_NE(r.err.find("the ledger is off (TAVO_LEDGER=off)"), std::string::npos) << r.err;
    EXPECT_TRUE(no_radio.opened_device().empty());
}

TEST_F(FleetRoster, UsageErrors) {
    write("roster.csv", "tag\nA\n");
    // The ledger is off here too, which by itself ends in exit_file; exit_usage therefore shows
    // that the arguments are judged first. The cases are no roster, no port, a port given twice,
    // --status with a port, and --again with Z where the roster holds only A.
    const std::vector<std::vector<std::string>> cases = {
        {"fleet", "plan.ch", "--port", "/dev/a"},
        {"fleet", "plan.ch", "--roster", "roster.csv"},
        {"fleet", "plan.ch", "--roster", "roster.csv", "--port", "/dev/a", "--port", "/dev/a"},
        {"fleet", "plan.ch", "--roster", "roster.csv", "--status", "--port", "/dev/a"},
        {"fleet", "plan.ch", "--roster", "roster.csv", "--port", "/dev/a", "--again", "Z"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(run(args).status, exit_usage) << args.back();
}

} // namespace

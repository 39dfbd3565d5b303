/*
 * Runs the export-csv and import-csv commands of the rq540 tool end to end and checks the exit
 * status, the stderr text and the files left behind. A test builds data files with make_file or
 * CSV text with spit, passes arguments to run, then reads the result as printed rows, as raw bytes
 * or as a Document through load_data_file. Tables of cases pair an input with its expected
 * outcome, so the wording of messages is held fixed too. File names such as in.csv and new.ch are
 * used again and again, so loops remove or rewrite a target that a later pass must not inherit.
 */
#include "cli/data_file.h"
#include "cli_test.h"
#include "model/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using test::channel;
using test::Plan;
using test::slurp;
using test::spit;
using ::testing::HasSubstr;

// Export rows have to match these 17 columns in this order. A case in the export table fills the
// twelve from Frequency to TStep; the test puts Location and Name before them and Skip, Power and
// Comment after.
const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
    "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment";

// getline drops the LF and gives no extra line after a final one, so "a\nb\n" makes two entries
// and empty text makes none. An empty line in the middle stays as an empty string, and a CR would
// stay in its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// The helper serves tests that care about the channels an import makes, not about its messages. It
// overwrites in.csv and replaces new.ch at each call, so a test that needs either from an earlier
// call has to read it first.
class Csv : public test::CliTest {
  protected:
    // Imports `csv` into a new VHF file and answers CH-1 to CH-6 as loaded.
    std::array<Channel, channel_count> import_vhf(const std::string& csv,
                                                  std::vector<std::string> more = {}) {
        spit("in.csv", csv);
        // Without this, a second call would meet the first one's new.ch, and the import would
        // treat it as an existing plan.
        std::filesystem::remove("new.ch");
        std::vector<std::string> args = {"import-csv", "in.csv", "new.ch", "--band", "vhf"};
        // `more` goes last, after the file names and the band, so a test can add options such as
        // --first 100.
        args.insert(args.end(), more.begin(), more.end());
        const test::Result r = run(args);
        // EXPECT and not ASSERT, since a fatal assertion needs a void function and this one
        // returns a value. After a failure the caller therefore goes on and compares whatever
        // channels doc holds.
        EXPECT_EQ(r.status, exit_ok) << r.err;
        std::string why;
        Document doc;
        EXPECT_TRUE(load_data_file("new.ch", doc, why)) << why;
        return doc.globals.chan;
    }
};

// Each setting of a channel as the CSV row shows it, from Frequency to
// TStep. The default split is +0.6 MHz on VHF, +5 MHz on UHF, with the
// band's raster (5/6.25 kHz, 10/12.5 kHz).
TEST_F(Csv, ExportWritesEachSettingAsChirpDoes) {
    // The arguments of channel are receive and transmit frequency, tone kind, receive tone,
    // transmit tone and inhibit. Tones are positions counted from 1 in the radio's lists, with 0
    // for none: CTCSS 1 is 67.0, 12 is 100.0 and 38 is 250.3; DCS 1 is 023, 8 is 047 and 104 is
    // 754. So tone_ctcss with 0 and 1 sends 67.0 and listens for no tone, which CHIRP calls Tone.
    const struct {
        int16_t band;
        // An offset may reach 70 MHz and no more: 440.0 to 510.0 is + with 70.000000, while
        // 510.0125 becomes split, with the transmit frequency itself in the Offset column. An
        // inhibited transmitter is written as off with offset 0, so its transmit frequency does
        // not reach the CSV.
        Channel ch;
        // TStep follows the receive frequency alone: 146.52 with transmit 145.50625 still gives
        // 5.00, although the transmit side needs the 6.25 kHz raster. 440.0 fits both UHF rasters
        // and gets 10.00. Tone columns that a mode does not use keep the fillers 88.5 and 023, so
        // a CTCSS tone on receive only leaves 88.5 in rToneFreq.
        const char* columns;
    } cases[] = {
        {0, channel(146.52, 146.52),
         "146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.50625, 146.50625),
         "146.506250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,6.25"},
        {0, channel(146.52, 147.12),
         "146.520000,+,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        // Any split within 70 MHz is an offset, whatever the default split.
        {0, channel(146.52, 150.0),
         "146.520000,+,3.480000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 145.50625),
         "146.520000,-,1.013750,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        {1, channel(450.0125, 445.0125),
         "450.012500,-,5.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50"},
        {1, channel(440.0, 510.0),
         "440.000000,+,70.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,10.00"},
        {1, channel(440.0, 510.0125),
         "440.000000,split,510.012500,,88.5,88.5,023,NN,023,Tone->Tone,FM,10.00"},
        {1, channel(511.9875, 400.0),
         "511.987500,split,400.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50"},
        {0, channel(146.52, 147.12, tone_none, 0, 0, 1),
         "146.520000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_ctcss, 0, 1),
         "146.520000,,0.000000,Tone,67.0,88.5,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_ctcss, 12, 12),
         "146.520000,,0.000000,TSQL,100.0,100.0,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_ctcss, 12, 0),
         "146.520000,,0.000000,Cross,88.5,100.0,023,NN,023,->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_ctcss, 12, 38),
         "146.520000,,0.000000,Cross,250.3,100.0,023,NN,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_dcs, 2, 2),
         "146.520000,,0.000000,DTCS,88.5,88.5,025,NN,025,Tone->Tone,FM,5.00"},
        // 047 is the complement of 023: CHIRP's reversed receive polarity.
        {0, channel(146.52, 146.52, tone_dcs, 8, 1),
         "146.520000,,0.000000,DTCS,88.5,88.5,023,NR,023,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_dcs, 1, 8),
         "146.520000,,0.000000,DTCS,88.5,88.5,047,NR,047,Tone->Tone,FM,5.00"},
        {0, channel(146.52, 146.52, tone_dcs, 0, 104),
         "146.520000,,0.000000,Cross,88.5,88.5,754,NN,023,DTCS->,FM,5.00"},
        {0, channel(146.52, 146.52, tone_dcs, 8, 0),
         "146.520000,,0.000000,Cross,88.5,88.5,023,NN,047,->DTCS,FM,5.00"},
        {0, channel(146.52, 146.52, tone_dcs, 2, 1),
         "146.520000,,0.000000,Cross,88.5,88.5,023,NN,025,DTCS->DTCS,FM,5.00"},
    };
    for (const auto& c : cases) {
        // A failed check in the loop points at the same code for each case; the trace adds which
        // columns were expected.
        SCOPED_TRACE(c.columns);
        // The default split goes with the band, 5.0 on UHF and 0.6 on VHF. A channel whose offset
        // equals it, such as 146.52 to 147.12, must still be written with its own + and 0.600000.
        make_file("plan.ch", {c.band, c.band ? 5.0 : 0.6, {c.ch}});
        const test::Result r = run({"export-csv", "plan.ch"});
        ASSERT_EQ(r.status, exit_ok) << r.err;
        // The whole output is compared, so the five channels not in use must give no rows: the
        // header and one line are all there is.
        EXPECT_EQ(lines(r.out),
                  (std::vector<std::string>{header, std::string("1,,") + c.columns + ",,5W,"}));
    }
}

// CHIRP's rows as it writes them, and the channel each one becomes; the
// default split is 0.0 MHz.
TEST_F(Csv, ImportReadsChirpsToneAndDuplexColumns) {
    // Tone and CrossMode decide which columns count. TSQL takes cToneFreq both ways, so 67.0,100.0
    // gives position 12 twice and 67.0 is ignored, while Tone takes rToneFreq for transmit. DTCS
    // takes DtcsCode both ways and ignores RxDtcsCode, 754 in one row. Cross has the transmit side
    // before the arrow and the receive side after it.
    const struct {
        // DtcsPolarity has the transmit letter first and the receive letter second. In the RR row,
        // 25 counts as 025 without its leading zero and is reversed to position 40 for transmit;
        // 754 is reversed to 116, position 19, for receive.
        const char* row;
        Channel ch;
    } cases[] = {
        {"1,,146.52,-,1.5,,88.5,88.5,023,NN,023,Tone->Tone", channel(146.52, 145.02)},
        {"1,,146.52,off,0,,88.5,88.5,023,NN,023,Tone->Tone",
         channel(146.52, 146.52, tone_none, 0, 0, 1)},
        {"1,,146.52,split,150.00625,Tone,67.0,88.5,023,NN,023,Tone->Tone",
         channel(146.52, 150.00625, tone_ctcss, 0, 1)},
        {"1,,146.52,,0,TSQL,67.0,100.0,023,NN,023,Tone->Tone",
         channel(146.52, 146.52, tone_ctcss, 12, 12)},
        {"1,,146.52,,0,Cross,67.0,100.0,023,NN,023,->Tone",
         channel(146.52, 146.52, tone_ctcss, 12, 0)},
        {"1,,146.52,,0,Cross,67.0,100.0,023,NN,023,Tone->Tone",
         channel(146.52, 146.52, tone_ctcss, 12, 1)},
        {"1,,146.52,,0,DTCS,88.5,88.5,023,NN,754,Tone->Tone",
         channel(146.52, 146.52, tone_dcs, 1, 1)},
        // A reversed polarity is the inverted code: 023 reversed is 047.
        {"1,,146.52,,0,DTCS,88.5,88.5,023,NR,023,Tone->Tone",
         channel(146.52, 146.52, tone_dcs, 8, 1)},
        {"1,,146.52,,0,DTCS,88.5,88.5,023,RN,023,Tone->Tone",
         channel(146.52, 146.52, tone_dcs, 1, 8)},
        {"1,,146.52,,0,Cross,88.5,88.5,25,RR,754,DTCS->DTCS",
         channel(146.52, 146.52, tone_dcs, 19, 40)},
        {"1,,146.52,,0,Cross,88.5,88.5,023,NR,023,->DTCS", channel(146.52, 146.52, tone_dcs, 8, 0)},
        {"1,,146.52,,0,Cross,88.5,88.5,754,NN,023,DTCS->",
         channel(146.52, 146.52, tone_dcs, 0, 104)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A case's row stops at CrossMode. The tail adds FM for Mode and leaves TStep, Skip, Power
        // and Comment empty, which makes up the header's 17 columns.
        const auto chan = import_vhf(header + "\n" + c.row + ",FM,,,,\n");
        const Channel& ch = chan[0];
        EXPECT_EQ(ch.in_use, 1);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a transmit frequency worked
        // out as 146.52 - 1.5 need not match the literal 145.02 bit for bit.
        EXPECT_DOUBLE_EQ(ch.rx_freq, c.ch.rx_freq);
        EXPECT_DOUBLE_EQ(ch.tx_freq, c.ch.tx_freq);
        EXPECT_EQ(ch.tx_inhibit, c.ch.tx_inhibit);
        EXPECT_EQ(ch.tone_type, c.ch.tone_type);
        EXPECT_EQ(ch.rx_ctcss, c.ch.rx_ctcss);
        EXPECT_EQ(ch.tx_ctcss, c.ch.tx_ctcss);
        EXPECT_EQ(ch.rx_dcs, c.ch.rx_dcs);
        EXPECT_EQ(ch.tx_dcs, c.ch.tx_dcs);
        // The CSV holds Location 1 alone, so CH-2 to CH-6 must stay empty.
        for (size_t i = 1; i < chan.size(); ++i)
            EXPECT_EQ(chan[i].in_use, 0);
    }
}

// File -> CSV -> file gives the same 78 bytes. The target starts with other
// channels, so only the import can make it equal.
// -d DIR: each file's CSV as export-csv writes it alone, named after the
// file; a CSV there before is kept without --force, and a name that two
// files of the run would take is kept for the first.
TEST_F(Csv, ExportIntoADirectoryWritesACsvAFile) {
    std::filesystem::create_directories("out");
    std::filesystem::create_directories("other");
    // depot.ch and other/depot.ch share a file name but hold different plans, so the content of
    // out/depot.csv tells which of them was written. The upper-case .CH checks that this ending
    // too gives way to .csv.
    make_file("depot.ch", {0, 0.0, {channel(146.52, 146.52)}});
    make_file("site.CH", {1, 5.0, {channel(450.0, 455.0)}});
    make_file("other/depot.ch", {1, 5.0, {channel(460.0, 465.0)}});
    // What a run without -d prints is taken as the expected content, which ties the two ways of
    // exporting together.
    const std::string depot = run({"export-csv", "depot.ch"}).out;
    const std::string site = run({"export-csv", "site.CH"}).out;

    // One run holds two good files, one that does not exist and one whose CSV name is already
    // taken. The faults must not stop the run: site.CH comes after the missing file and is still
    // written, yet the status is exit_file.
    test::Result r = run({"export-csv", "-d", "out", "depot.ch", "missing.ch", "site.CH",
                          "other/depot.ch"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rq540 export-csv: missing.ch does not exist\n"
                     "rq540 export-csv: other/depot.ch: out/depot.csv was written from another "
                     "file of this run\n");
    EXPECT_EQ(slurp("out/depot.csv"), depot);
    EXPECT_EQ(slurp("out/site.csv"), site);

    spit("out/site.csv", "kept");
    r = run({"export-csv", "-d", "out", "site.CH"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.err, "rq540 export-csv: site.CH: out/site.csv exists; give --force to replace it\n");
    EXPECT_EQ(slurp("out/site.csv"), "kept");
    // --force lifts the guard on CSV files from earlier runs. other/depot.ch succeeds now because
    // depot.ch is not in the same run, so out/depot.csv changes from the VHF plan to the UHF one.
    r = run({"export-csv", "-d", "out", "--force", "site.CH", "other/depot.ch"});
    EXPECT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(slurp("out/site.csv"), site);
    EXPECT_NE(slurp("out/depot.csv"), depot);
}

// Sends a VHF and a UHF plan through export and import and compares raw bytes, so tones, gaps
// between channels and inhibit flags have to survive together with the bytes around them.
TEST_F(Csv, RoundTripGivesBackTheSameFile) {
    // An inhibited channel here must have its transmit frequency at receive plus the plan's split:
    // 150.0 - 0.6 = 149.4 and 460.0 + 5.0 = 465.0. The CSV says just off, and the import rebuilds
    // the frequency from the split, so another value would not come back.
    const Plan plans[] = {
        {0,
         -0.6,
         {channel(146.52, 145.92, tone_ctcss, 12, 12),
          channel(146.50625, 146.50625, tone_dcs, 8, 0), Channel{},
          channel(150.0, 149.4, tone_none, 0, 0, 1), channel(173.99375, 134.0, tone_ctcss, 0, 38),
          Channel{}}},
        {1,
         5.0,
         {channel(450.0125, 455.0125, tone_dcs, 1, 104), Channel{},
          channel(440.0, 440.0, tone_ctcss, 3, 0), channel(511.9875, 400.0, tone_dcs, 8, 8),
          channel(460.0, 465.0, tone_ctcss, 1, 2, 1), Channel{}}},
    };
    for (const Plan& plan : plans) {
        SCOPED_TRACE(plan.band);
        // Two directories let both files be called plan.ch. The image holds the file's name, so
        // files named differently could not be equal byte for byte.
        std::filesystem::create_directories("orig");
        std::filesystem::create_directories("copy");
        const std::string original = make_file("orig/plan.ch", plan);
        // Band and split match the original because the CSV has no column for them; the import
        // keeps those of the target.
        make_file("copy/plan.ch",
                  {plan.band,
                   plan.split,
                   {channel(plan.band ? 400.0 : 134.0, plan.band ? 400.0 : 134.0)}});

        const test::Result exported = run({"export-csv", "orig/plan.ch"});
        ASSERT_EQ(exported.status, exit_ok) << exported.err;
        spit("plan.csv", exported.out);
        const test::Result imported = run({"import-csv", "plan.csv", "copy/plan.ch", "--force"});
        ASSERT_EQ(imported.status, exit_ok) << imported.err;
        // Nothing on stderr means no note on names and none on a raster move: an export must read
        // back with nothing to report.
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(slurp("copy/plan.ch"), original);
    }
}

// A CSV as CHIRP or a spreadsheet leaves it: a byte-order mark, comments,
// CR LF, quoted fields, other column order, more columns, and Locations of
// another radio, taken with --first.
TEST_F(Csv, ChirpFileFromAnotherRadioImports) {
    // Location 100 tests several things at once: 146.5225 is off the raster and moves to 146.525,
    // the quoted name holds a comma that must not split the field, and a doubled quote stands for
    // one. Comments, the blank line and columns such as URCALL must not disturb the rows.
    const std::string csv =
        "\xEF\xBB\xBF# exported for the depot\r\n"
        "Location,Frequency,Name,Tone,cToneFreq,rToneFreq,Duplex,Offset,"
        "URCALL,RPT1CALL,Comment\r\n"
        "\r\n"
        "100,146.5225,\"Depot, north\",TSQL,88.5,88.5,,0.000000,,,\"say \"\"hi\"\"\"\r\n"
        "# the second one\r\n"
        "101,147.000000,Yard,,88.5,88.5,+,0.600000,,,\r\n";
    // --first 100 makes Location 100 CH-1 and Location 101 CH-2.
    const auto chan = import_vhf(csv, {"--first", "100"});

    EXPECT_DOUBLE_EQ(chan[0].rx_freq, 146.525);
    EXPECT_EQ(chan[0].rx_ctcss, 8);
    EXPECT_EQ(chan[0].tx_ctcss, 8);
    EXPECT_DOUBLE_EQ(chan[1].rx_freq, 147.0);
    EXPECT_DOUBLE_EQ(chan[1].tx_freq, 147.6);
    // The tone columns hold 88.5 in this row as well, but an empty Tone means that neither is
    // used.
    EXPECT_EQ(chan[1].tone_type, tone_none);
    EXPECT_EQ(chan[2].in_use, 0);
}

// A file as current CHIRP writes it (21 columns, Power in watts, other
// modes and steps than the radio's), with LF, CR LF or CR-only line ends,
// gives the same data file.
TEST_F(Csv, CurrentChirpFileImportsWithEveryLineEnd) {
    // The first row has an offset of 0.600000 but an empty Duplex, so transmit stays at 146.52.
    // The second sends 025 and listens for 754 reversed, positions 2 and 19; its quoted comment
    // runs over a line end, which must not start a new row. NFM, the S under Skip and the watts
    // leave no mark on the result.
    const std::string lf_file =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n"
        "1,Depot,146.520000,,0.600000,TSQL,88.5,100.0,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\n"
        "2,Yard,146.506250,-,0.600000,Cross,88.5,88.5,025,NR,754,DTCS->DTCS,NFM,6.25,S,1.0W,"
        "\"gate,\nnorth\",,,,\n"
        "3,,147.000000,split,160.000000,Cross,88.5,67.0,023,NN,023,->Tone,FM,5.00,,50W,,,,,\n"
        "4,,150.000000,off,0.000000,DTCS,88.5,88.5,032,NR,023,Tone->Tone,FM,5.00,,5.0W,,,,,\n";
    // 754 reversed is 116, 032 reversed 051. The image holds the file's name.
    std::filesystem::create_directories("want");
    // The expected file has split 0.0, the default of a new file, so the row marked off gets
    // transmit 150.0 + 0.0 together with the inhibit flag.
    const std::string want =
        make_file("want/new.ch", {0,
                                  0.0,
                                  {channel(146.52, 146.52, tone_ctcss, 12, 12),
                                   channel(146.50625, 145.90625, tone_dcs, 19, 2),
                                   channel(147.0, 160.0, tone_ctcss, 1, 0),
                                   channel(150.0, 150.0, tone_dcs, 9, 5, 1)}});
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string csv;
        // Each LF is replaced, the one inside the quoted comment too, so that field is also read
        // with CR LF and with CR in it.
        for (const char c : lf_file)
            csv += c == '\n' ? end : std::string(1, c);
        spit("in.csv", csv);
        std::filesystem::remove("new.ch");
        const test::Result r = run({"import-csv", "in.csv", "new.ch", "--band", "vhf"});
        EXPECT_EQ(r.status, exit_ok);
        // This one note is the whole of stderr. It is given once for the file, not for each named
        // row, and the dropped modes and power levels get no note.
        EXPECT_EQ(r.err, "in.csv: the names are not kept: the radio holds none\n");
        EXPECT_EQ(slurp("new.ch"), want);
    }
}

TEST_F(Csv, RasterMoveIsReported) {
    spit("in.csv", header + "\n1,,146.5225,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,,,\n");
    const test::Result r = run({"import-csv", "in.csv", "new.ch", "--band", "vhf"});
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_EQ(r.err,
              "in.csv:2: Frequency 146.522500 MHz taken as 146.525000 MHz, the next point of the "
              "channel raster\n");
}

// Where each row goes, and the notes on stderr, by Location as CHIRP
// numbers its memories; UHF, so that CH-1 may stay empty.
TEST_F(Csv, RowsGoByLocation) {
    // A Location outside the window is left out with a note while the other rows are taken. The
    // window is six wide and starts at 1 or at the --first value: with --first 20 it runs from 20
    // to 25, so 19 and 26 drop out and 20 becomes CH-1.
    const struct {
        // The row "3" has a Location and nothing else. The fields it lacks count as empty, so it
        // leaves CH-3 unused just as "2,," leaves CH-2.
        const char* rows; // under "Location,Name,Frequency"
        std::vector<std::string> more;
        // The note on names is expected only where a row has one, as A in the first case.
        std::vector<std::string> channels, notes;
    } cases[] = {
        // A new CHIRP file's default memory at Location 0; nothing moves up.
        {"0,,146.01\n2,A,440.0\n5,,450.0\n",
         {},
         {"CH-2 440.00000", "CH-5 450.00000"},
         {"in.csv:2: Location 0 left out: Locations 1 to 6 are CH-1 to CH-6",
          "in.csv: the names are not kept: the radio holds none"}},
        // A spreadsheet's empty locations are channels not in use.
        {"1,,440.0\n2,,\n3\n4,,460.0\n", {}, {"CH-1 440.00000", "CH-4 460.00000"}, {}},
        {"0,,440.0\n5,,445.0\n6,,450.0\n",
         {"--first", "0"},
         {"CH-1 440.00000", "CH-6 445.00000"},
         {"in.csv:4: Location 6 left out: Locations 0 to 5 are CH-1 to CH-6"}},
        {"19,,440.0\n20,,445.0\n26,,450.0\n",
         {"--first", "20"},
         {"CH-1 445.00000"},
         {"in.csv:2: Location 19 left out: Locations 20 to 25 are CH-1 to CH-6",
          "in.csv:4: Location 26 left out: Locations 20 to 25 are CH-1 to CH-6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        spit("in.csv", std::string("Location,Name,Frequency\n") + c.rows);
        std::filesystem::remove("new.ch");
        std::vector<std::string> args = {"import-csv", "in.csv", "new.ch", "--band", "uhf"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const test::Result r = run(args);
        ASSERT_EQ(r.status, exit_ok) << r.err;
        EXPECT_EQ(lines(r.err), c.notes);
        std::string why;
        Document doc;
        ASSERT_TRUE(load_data_file("new.ch", doc, why)) << why;
        std::vector<std::string> in_use;
        for (size_t i = 0; i < doc.globals.chan.size(); ++i) {
            const Channel& ch = doc.globals.chan[i];
            char text[32];
            // Index 0 is CH-1, hence i + 1. Five decimals show a 6.25 kHz step in full, and a text
            // such as "CH-6 512.00000" fits the 32 bytes well.
            std::snprintf(text, sizeof text, "CH-%zu %.5f", i + 1, ch.rx_freq);
            if (ch.in_use) in_use.push_back(text);
        }
        EXPECT_EQ(in_use, c.channels);
    }
}

// Without --band and without a data file to give the hardware parameters,
// the band is the one all the frequencies lie in; an existing file's band
// holds unless --band says otherwise.
TEST_F(Csv, TheBandComesFromTheFrequencies) {
    // Receive 440.0 and 511.0 and transmit 445.0 and 400.0 lie in UHF, the last one right on the
    // band's lower edge, so the new file gets band 1 without --band.
    spit("uhf.csv", "Location,Frequency,Duplex,Offset\n1,440.0,+,5.0\n2,511.0,split,400.0\n");
    const test::Result worked_out = run({"import-csv", "uhf.csv", "new.ch"});
    ASSERT_EQ(worked_out.status, exit_ok) << worked_out.err;
    std::string why;
    Document doc;
    ASSERT_TRUE(load_data_file("new.ch", doc, why)) << why;
    EXPECT_EQ(doc.hardware.band, 1);
    EXPECT_EQ(doc.hardware.spacing, 1);
    EXPECT_DOUBLE_EQ(doc.globals.chan[0].tx_freq, 445.0);

    const struct {
        const char* csv;
        std::vector<std::string> more;
        int status;
        std::string err;
    } cases[] = {
        // A transmit frequency counts as much as a receive one.
        {"Location,Frequency,Duplex,Offset\n1,146.52,,0\n2,150.0,split,440.0\n3,300.0,,0\n",
         {},
         exit_faults,
         "in.csv: the frequencies do not lie in one band: lines 2 and 3 in VHF (134.0 to 174.0 "
         "MHz), line 3 in UHF (400.0 to 512.0 MHz), line 4 in neither; give --band vhf or "
         "--band uhf\n"},
        {"Location,Frequency\n",
         {},
         exit_faults,
         "in.csv: no channel's frequency tells the band; give --band vhf or --band uhf\n"},
        {"Location,Frequency\n1,146.52\n",
         {"--force"},
         exit_faults,
         "in.csv: every frequency lies in the VHF band, but uhf.ch is UHF; give --band vhf to "
         "start from its defaults\n"},
        {"Location,Frequency\n1,146.52\n", {"--force", "--band", "vhf"}, exit_ok, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        // Made anew for each case, since the accepted import replaces it.
        make_file("uhf.ch", {1, 5.0, {channel(450.0, 455.0)}});
        const std::string before = slurp("uhf.ch");
        spit("in.csv", c.csv);
        // A case without options is aimed at none.ch, which does not exist, so that no file can
        // give the band. The others go to the existing UHF file.
        std::vector<std::string> args = {"import-csv", "in.csv",
                                         c.more.empty() ? "none.ch" : "uhf.ch"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const test::Result r = run(args);
        EXPECT_EQ(r.status, c.status);
        if (c.status == exit_ok) {
            EXPECT_EQ(r.err, "");
            EXPECT_NE(slurp("uhf.ch"), before);
        } else {
            EXPECT_EQ(r.err, c.err + "rq540 import-csv: nothing written\n");
            EXPECT_EQ(slurp("uhf.ch"), before);
            EXPECT_FALSE(std::filesystem::exists("none.ch"));
        }
    }
}

// A data file that cannot be written says why, as the system told it.
TEST_F(Csv, AFileThatCannotBeWrittenSaysWhy) {
    // The row itself is good, so the import gets as far as writing. The status is then exit_file,
    // not the exit_faults of a bad CSV.
    spit("in.csv", header + "\n1,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,,,,\n");
    const test::Result r = run({"import-csv", "in.csv", "no-such-dir/new.ch", "--band", "vhf"});
    EXPECT_EQ(r.status, exit_file);
    EXPECT_EQ(r.err, "rq540 import-csv: no-such-dir/new.ch cannot be written: No such file or "
                     "directory\n");
}

// The target given is followed when it is a link: the shared plan behind it
// is replaced and the link stays; a link round in a loop says why.
TEST_F(Csv, ImportOntoALinkReplacesTheFileItLeadsTo) {
    namespace fs = std::filesystem;
    fs::create_directory("depot");
    make_file("depot/plan.ch", Plan{0, 0.0, {channel(146.52, 146.52)}});
    // The link's target is a relative path, which the system resolves from the directory that
    // holds the link.
    fs::create_symlink("depot/plan.ch", "plan.ch");
    spit("in.csv", header + "\n1,,147.0,,0\n");
    const test::Result r = run({"import-csv", "in.csv", "plan.ch", "--force"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_TRUE(fs::is_symlink("plan.ch"));
    std::string why;
    Document doc;
    ASSERT_TRUE(load_data_file("depot/plan.ch", doc, why)) << why;
    EXPECT_DOUBLE_EQ(doc.globals.chan[0].rx_freq, 147.0);
    // The directory must hold the plan and nothing else, so a helper file left beside it would
    // fail here. The {} is the end iterator.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("depot"), {}),
              std::vector<fs::path>{"depot/plan.ch"});

    // A link to itself never leads to a file. It must remain a link and not be replaced by a new
    // plan.
    fs::create_symlink("loop.ch", "loop.ch");
    const test::Result looped = run({"import-csv", "in.csv", "loop.ch", "--band", "vhf"});
    EXPECT_EQ(looped.status, exit_file);
    EXPECT_EQ(looped.err, "rq540 import-csv: loop.ch cannot be written: Too many levels of "
                          "symbolic links\n");
    EXPECT_TRUE(fs::is_symlink("loop.ch"));
}

// Each of the seven rows has a fault of its own, and one run must report them together in file
// order, not stop at the first.
TEST_F(Csv, BadRowsAreRefusedWithTheirLinesAndNothingIsWritten) {
    const std::string tail = ",FM,,,,\n";
    const std::string csv = header + "\n" +                                               // line 1
                            "1,,146.52,,0,Tone,69.3,88.5,023,NN,023,Tone->Tone" + tail +  // 2
                            "# a comment moves the lines on\n" +                          // 3
                            "2,,146.52,,0,DTCS,88.5,88.5,017,NN,023,Tone->Tone" + tail +  // 4
                            "3,,146.52,,0,Cross,67.0,88.5,023,NN,023,Tone->DTCS" + tail + // 5
                            "4,,440.0,,0,,88.5,88.5,023,NN,023,Tone->Tone" + tail +       // 6
                            "5,,146.52,split,180.0,,88.5,88.5,023,NN,023,Tone->Tone" + tail + // 7
                            "6,,146.52,x,0,,88.5,88.5,023,NN,023,Tone->Tone" + tail +         // 8
                            "7,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone" + tail;           // 9
    spit("in.csv", csv);
    const std::string before = make_file("old.ch", {0, 0.0, {channel(150.0, 150.0)}});

    // --force is given for both targets, so the refusal comes from the rows and not from old.ch
    // being there already.
    for (const char* target : {"new.ch", "old.ch"}) {
        SCOPED_TRACE(target);
        const test::Result r = run({"import-csv", "in.csv", target, "--band", "vhf", "--force"});
        EXPECT_EQ(r.status, exit_faults);
        EXPECT_EQ(lines(r.err),
                  (std::vector<std::string>{
                      "in.csv:2: rToneFreq \"69.3\" is not one of the radio's 38 CTCSS tones",
                      "in.csv:4: DtcsCode \"017\" is not one of the radio's 104 DCS codes",
                      "in.csv:5: CrossMode \"Tone->DTCS\" mixes a CTCSS tone and a DCS code; a "
                      "channel of the radio has one kind",
                      "in.csv:6: Frequency 440.000000 MHz is outside the file's VHF band (134.0 "
                      "to 174.0 MHz)",
                      "in.csv:7: transmit frequency 180.000000 MHz is outside the file's VHF "
                      "band (134.0 to 174.0 MHz)",
                      "in.csv:8: Duplex \"x\" is not one of +, -, split, off or empty",
                      "in.csv:9: Location 7 is past CH-6: Locations 1 to 6 are CH-1 to CH-6",
                      "rq540 import-csv: nothing written",
                  }));
    }
    EXPECT_FALSE(std::filesystem::exists("new.ch"));
    EXPECT_EQ(slurp("old.ch"), before);
}

TEST_F(Csv, WholeFileRefusals) {
    const struct {
        std::string csv;
        std::string why;
    } cases[] = {
        {"Location,Name\n1,A\n", "in.csv:1: the header has no Frequency column"},
        {header + "\n1,,146.52,,0,TSQL-R,88.5,88.5,023,NN,023,Tone->Tone\n",
         "in.csv:2: Tone \"TSQL-R\" (a squelch that closes on the tone) is not one the radio can "
         "do"},
        // CR-only line ends count lines like any other.
        {header + "\r\r1,,146.52,,0,DTCS-R,88.5,88.5,023,NN,023,Tone->Tone\r",
         "in.csv:3: Tone \"DTCS-R\" (a squelch that closes on the code) is not one the radio can "
         "do"},
        {header + "\n1,\"open,146.52\n", "in.csv:2: a quote is not closed"},
        {header + "\n1,,146.52\n2,,147.0\n1,,148.0\n", "in.csv:4: Location 1 again: line 2 has it"},
        {"Location,Frequency\nfirst,146.52\n",
         "in.csv:2: Location \"first\" is not a whole number"},
        {"Location,Frequency\n,146.52\n", "in.csv:2: Location is empty"},
        // The band of a file is taken from CH-1 when it is loaded.
        {header + "\n2,,146.52\n3,,147.0\n",
         "in.csv: CH-1 would be empty, but a VHF file needs CH-1 in use: the band is taken "
         "from its receive frequency"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        spit("in.csv", c.csv);
        const test::Result r = run({"import-csv", "in.csv", "new.ch", "--band", "vhf"});
        EXPECT_EQ(r.status, exit_faults);
        // A substring is enough, as other text may stand around it. The added line end makes sure
        // that the message stops where the case says.
        EXPECT_THAT(r.err, HasSubstr(c.why + "\n"));
        EXPECT_FALSE(std::filesystem::exists("new.ch"));
    }
}

TEST_F(Csv, HardwareComesFromTheExistingFile) {
    // A new file gets split 0.0, so finding -3.5 after the import shows that the hardware came
    // from old.ch. It also gives the transmit frequency of the off row: 460.0125 - 3.5 = 456.5125.
    Plan plan{1, -3.5, {channel(450.0, 446.5)}};
    make_file("old.ch", plan);
    spit("in.csv", header + "\n1,,460.0125,off,0\n");

    const test::Result r = run({"import-csv", "in.csv", "old.ch", "--force"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    std::string why;
    Document doc;
    ASSERT_TRUE(load_data_file("old.ch", doc, why));
    EXPECT_EQ(doc.hardware.band, 1);
    EXPECT_EQ(doc.hardware.spacing, 1);
    EXPECT_DOUBLE_EQ(doc.hardware.split, -3.5);
    // An inhibited transmitter gets receive plus the default split.
    EXPECT_DOUBLE_EQ(doc.globals.chan[0].tx_freq, 456.5125);
    EXPECT_EQ(doc.globals.chan[0].tx_inhibit, 1);
}

} // namespace

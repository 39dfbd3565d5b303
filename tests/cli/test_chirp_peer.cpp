// rq540's CSV against CHIRP itself: the CSV driver of Debian's chirp
// package, run by chirp_peer.py under the system interpreter, the only one
// that can import it. Skipped where the package is not installed.
#include "cli_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test::channel;
using test::Plan;
using test::slurp;
using test::spit;

constexpr const char* interpreter = "/usr/bin/python3";
// The exit status by which chirp_peer.py says that the import failed. SetUp() skips the test on 77
// and fails it on any other status but 0.
constexpr int cannot_import = 77;

// The status is the script's exit code, or -1 if popen() failed or the script did not exit by
// itself. popen() catches standard output alone, so what the script writes to standard error is
// not in out.
struct Peer {
    int status;
    std::string out;
};

// chirp_peer.py with `args`, file names in the working directory.
Peer chirp(const std::string& args) {
    // The shell splits this line into words and only the script's path is quoted, so file names in
    // args must hold no blanks or shell characters.
    const std::string command =
        std::string(interpreter) + " '" TAVO_SOURCE_DIR "/tests/cli/chirp_peer.py' " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string out;
    char buffer[4096];
    // Read to the end before pclose(): a script with more output than the pipe holds would
    // otherwise have its writing cut off.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose() answers a wait status, not an exit code: on Linux, exit 77 arrives as 77 * 256 =
    // 19712, and WEXITSTATUS takes the 77 out.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> all;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        all.push_back(w);
    return all;
}

// Whole hertz as text, so that frequencies compare exactly: 146.50625 becomes 146506250. Rounding
// is needed because the product may fall just below the whole number, and cutting it off would
// lose a hertz.
std::string hz(double mhz) {
    return std::to_string(std::llround(mhz * 1e6));
}

// Index 0 stands for no tone. Leading blanks of the table entry are dropped to match CHIRP's
// unpadded numbers, so index 1 gives "CTCSS 67.0".
std::string ctcss_side(int16_t index) {
    if (index == 0) return "none";
    std::string tone = ctcss_tab[size_t(index)];
    return "CTCSS " + tone.substr(tone.find_first_not_of(' '));
}

std::string dcs_side(int16_t index) {
    return index == 0 ? "none" : std::string("DCS ") + dcs_tab[size_t(index)];
}

// One side as CHIRP's split_tone_encode() gives it, in the radio's terms: a
// reversed DCS code is the complement code.
std::string chirp_side(const std::string& tone) {
    if (tone == "none") return tone;
    if (tone.starts_with("Tone:")) return "CTCSS " + tone.substr(5);
    // "DTCS:" is five characters long, like "Tone:", and the code after it must have three digits.
    // "DTCS:023:R" gives 023, which is index 1; its complement is index 8, so the answer is "DCS
    // 047".
    const std::string code = tone.substr(5, 3);
    for (size_t i = 1; i < dcs_tab.size(); ++i)
        if (code == dcs_tab[i])
            return dcs_side(tone.ends_with(":R") ? dcs_complement[i] : int16_t(i));
    // An unknown code becomes text that no expected line contains, so the comparison fails and
    // shows the code.
    return "DCS " + code + " (not one of the radio's)";
}

// CHIRP releases without the CrossMode and RxDtcsCode columns read every
// Cross row as Tone->Tone.
bool older_chirp_can_say(const Channel& ch) {
    if (ch.tone_type == tone_ctcss) return ch.tx_ctcss != 0 || ch.rx_ctcss == 0;
    // Equal codes and complement pairs go out as DTCS rows, which older releases read. Receive 2
    // with transmit 1 is a Cross row and is left out. The test for 0 comes first because index 0
    // is no code and so has no complement to compare.
    if (ch.tone_type == tone_dcs)
        return ch.rx_dcs == ch.tx_dcs ||
               (ch.tx_dcs != 0 && ch.rx_dcs == dcs_complement[size_t(ch.tx_dcs)]);
    return true;
}

// The two halves are kept apart so that the tones can be left out where an older CHIRP cannot tell
// them, while the frequencies are still compared.
struct Meaning {
    std::string frequencies, tones;
};

Meaning meaning(const Channel& ch) {
    const bool dcs = ch.tone_type == tone_dcs;
    // With transmit inhibited the CSV says "off" and carries no transmit frequency, so 160.0 with
    // 160.6 inhibited reads "rx 160000000 tx off".
    return {"rx " + hz(ch.rx_freq) + " tx " + (ch.tx_inhibit ? "off" : hz(ch.tx_freq)),
            "sends " + (dcs ? dcs_side(ch.tx_dcs) : ctcss_side(ch.tx_ctcss)) + ", receives " +
                (dcs ? dcs_side(ch.rx_dcs) : ctcss_side(ch.rx_ctcss))};
}

// The channels CHIRP's packaged driver reads from `csv`, Locations `first`
// to first + 5 as CH-1 to CH-6, in the radio's terms.
std::vector<std::string> chirp_channels(const std::string& csv, int first) {
    const Peer loaded = chirp("read older " + csv);
    std::vector<std::string> got;
    if (loaded.status != 0) return {"CHIRP failed: " + loaded.out};
    std::istringstream lines(loaded.out);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> w = words(line);
        if (w.size() != 6 || w[0] != "channel") {
            got.push_back(line);
            continue;
        }
        const int n = std::stoi(w[1]) - first + 1;
        if (n < 1 || n > channel_count) continue;
        got.push_back("CH-" + std::to_string(n) + " rx " + w[2] + " tx " + w[3] + ", sends " +
                      chirp_side(w[4]) + ", receives " + chirp_side(w[5]));
    }
    return got;
}

class ChirpPeer : public test::CliTest {
  protected:
    void SetUp() override {
        // Looked at before the script is run, because the shell would answer a missing interpreter
        // with a status of its own, and the test would fail instead of being skipped.
        if (access(interpreter, X_OK) != 0)
            GTEST_SKIP() << "no " << interpreter << ", so no Debian chirp package to test against";
        const Peer check = chirp("check");
        if (check.status == cannot_import) GTEST_SKIP() << check.out;
        ASSERT_EQ(check.status, 0) << check.out;
    }

    // Exports `plan` and has CHIRP's driver load it; every channel in use
    // must come in as the same channel, and nothing else.
    void expect_chirp_reads(const Plan& plan, const char* kind) {
        SCOPED_TRACE(std::string(kind) + " CHIRP, " + freq_opt[size_t(plan.band)]);
        make_file("plan.ch", plan);
        const test::Result exported = run({"export-csv", "plan.ch"});
        // A failed ASSERT leaves this method only. The caller's loop goes on with the next kind or
        // plan, and the trace above tells which one failed.
        ASSERT_EQ(exported.status, exit_ok) << exported.err;
        spit("plan.csv", exported.out);
        const Peer loaded = chirp(std::string("read ") + kind + " plan.csv");
        ASSERT_EQ(loaded.status, 0) << loaded.out;

        const bool older = std::string(kind) == "older";
        std::map<int, Channel> in_use;
        std::vector<std::string> want, got;
        for (size_t i = 0; i < plan.channels.size(); ++i) {
            const Channel& ch = plan.channels[i];
            if (!ch.in_use) continue;
            in_use[int(i + 1)] = ch;
            const Meaning m = meaning(ch);
            // Both loops must build the same text, for example "CH-2 rx 146506250 tx 147106250,
            // sends CTCSS 67.0, receives none". Locations count from 1, the array from 0.
            want.push_back("CH-" + std::to_string(i + 1) + " " + m.frequencies +
                           (older && !older_chirp_can_say(ch) ? "" : ", " + m.tones));
        }
        std::istringstream lines(loaded.out);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> w = words(line);
            // A channel line has six words: the word channel, the location, receive and transmit
            // frequency, the tone sent and the tone received. Other output is kept as it is, so an
            // unexpected message makes the comparison fail.
            if (w.size() != 6 || w[0] != "channel") {
                got.push_back(line);
                continue;
            }
            const int location = std::stoi(w[1]);
            const auto ch = in_use.find(location);
            // The end() test must come before ch->second is read. A location that the plan does
            // not use is kept with its tones and has no partner in want.
            const bool say = !older || ch == in_use.end() || older_chirp_can_say(ch->second);
            got.push_back(
                "CH-" + w[1] + " rx " + w[2] + " tx " + w[3] +
                (say ? ", sends " + chirp_side(w[4]) + ", receives " + chirp_side(w[5]) : ""));
        }
        // The order counts too: the script has to list the channels by rising location.
        EXPECT_EQ(got, want) << exported.out;
    }
};

// Both bands and rasters, every tone kind, both polarities, plus and minus
// splits, odd ones, one over 70 MHz, transmit inhibit and empty channels.
TEST_F(ChirpPeer, ChirpReadsEveryExportedChannelAsTheSameChannel) {
    // In channel() the received tone comes before the sent one: 0, 1 sends 67.0 and listens for
    // none. The UHF plan holds both sides of the 70 MHz limit: 440.0 to 510.0 is still an offset,
    // 510.0125 is a split.
    const Plan plans[] = {
        {0,
         0.6,
         {channel(146.52, 146.52), channel(146.50625, 147.10625, tone_ctcss, 0, 1),
          channel(150.0, 149.4, tone_ctcss, 12, 12), channel(173.99375, 134.0, tone_ctcss, 38, 0),
          channel(160.0, 160.6, tone_ctcss, 5, 9, 1), channel(134.0, 135.23125, tone_dcs, 2, 2)}},
        {0,
         -0.6,
         {channel(146.52, 145.92, tone_dcs, 8, 1), channel(147.00625, 147.00625, tone_dcs, 1, 8),
          channel(155.0, 161.5, tone_dcs, 19, 2), Channel{},
          channel(140.0, 139.4, tone_dcs, 0, 104), channel(170.0, 170.0, tone_dcs, 8, 0, 1)}},
        {1,
         5.0,
         {channel(450.0125, 455.0125, tone_ctcss, 0, 38), channel(440.0, 510.0),
          channel(440.0, 510.0125, tone_dcs, 104, 1), channel(511.9875, 400.0, tone_dcs, 40, 40),
          channel(460.0, 465.0, tone_ctcss, 1, 2, 1), channel(400.01, 400.01, tone_dcs, 1, 0)}},
    };
    for (const Plan& plan : plans)
        for (const char* kind : {"older", "current"})
            expect_chirp_reads(plan, kind);
}

// Files CHIRP's own save writes (18 columns, CR LF, Offset 0.6 on simplex
// rows), and CR-only copies of them, import to the data file they mean.
TEST_F(ChirpPeer, FilesChirpSavesImportAsTheSameChannels) {
    // The files are compared byte for byte, so the split in want must be what import-csv gives a
    // new file: 0.0 on VHF, 5.0 on UHF. An inhibited channel transmits at receive plus that split,
    // hence 460.0 with 465.0.
    const struct {
        Plan want;
        const char* memories; // Location MHz Duplex Offset, tones sent, received
    } cases[] = {
        {{0,
          0.0,
          {channel(146.52, 146.52), channel(146.50625, 147.10625, tone_ctcss, 0, 1),
           channel(150.0, 149.0, tone_ctcss, 12, 12), channel(160.0, 134.5, tone_ctcss, 1, 38),
           channel(170.0, 170.0, tone_dcs, 1, 1, 1), channel(134.0, 134.0, tone_dcs, 8, 1)}},
         "1 146.52 none default none none\n"
         "2 146.50625 + 0.6 Tone:67.0 none\n"
         "3 150.0 - 1.0 Tone:100.0 Tone:100.0\n"
         "4 160.0 split 134.5 Tone:250.3 Tone:67.0\n"
         "5 170.0 off default DTCS:23:N DTCS:23:N\n"
         "6 134.0 none default DTCS:23:N DTCS:23:R\n"},
        // 754 reversed is 116. Locations 2, 4 and 6 stay empty.
        {{1,
          5.0,
          {channel(450.0125, 455.0125, tone_dcs, 19, 19), Channel{}, channel(440.0, 510.0125),
           Channel{}, channel(460.0, 465.0, tone_none, 0, 0, 1)}},
         "1 450.0125 + 5.0 DTCS:754:R DTCS:754:R\n"
         "3 440.0 split 510.0125 none none\n"
         "5 460.0 off default none none\n"},
    };
    const std::string older_header =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memories);
        spit("memories.txt", c.memories);
        const Peer saved = chirp("write memories.txt chirp.csv");
        ASSERT_EQ(saved.status, 0) << saved.out;
        const std::string crlf = slurp("chirp.csv");
        // This header lacks RxDtcsCode, CrossMode and Power. A CHIRP that writes another layout
        // stops the test here, as the cases below would then no longer cover the older one.
        ASSERT_TRUE(crlf.starts_with(older_header)) << crlf;
        std::string cr_only;
        for (const char ch : crlf)
            if (ch != '\n') cr_only += ch;

        std::filesystem::create_directories("want");
        // The wanted file has the same name in another directory, because the name is part of the
        // image.
        const std::string want = make_file("want/new.ch", c.want);
        for (const std::string& csv : {crlf, cr_only}) {
            SCOPED_TRACE(csv);
            spit("chirp.csv", csv);
            // import-csv refuses an existing target without --force, so the file of the previous
            // pass has to go.
            std::filesystem::remove("new.ch");
            const test::Result r =
                run({"import-csv", "chirp.csv", "new.ch", "--band", c.want.band ? "uhf" : "vhf"});
            EXPECT_EQ(r.status, exit_ok);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(slurp("new.ch"), want);
        }
    }
}

// CHIRP's own files as a customer brings them: a new file with six channels
// added, so with its default memory at Location 0; one with Location 0
// cleared; one counting from 0, taken with --first 0. Each imports without
// --band, and CHIRP's parser reads the export of the data file as the
// channels it read from its own file.
TEST_F(ChirpPeer, ChirpsOwnFilesImportByLocationWithTheBandWorkedOut) {
    // UHF, so that Location 0's 146.01 MHz taken would leave no one band.
    const char* uhf = "440.0 none default none none\n"
                      "450.0125 + 5.0 Tone:67.0 none\n"
                      "460.0 - 5.0 Tone:100.0 Tone:100.0\n"
                      "470.0 split 480.0 DTCS:23:N DTCS:23:N\n"
                      "500.0 off default none none\n"
                      "511.9875 none default DTCS:754:N DTCS:754:R\n";
    const char* vhf = "146.52 none default none none\n"
                      "146.50625 + 0.6 Tone:67.0 none\n"
                      "150.0 - 1.0 Tone:100.0 Tone:100.0\n"
                      "160.0 split 134.5 Tone:250.3 Tone:67.0\n"
                      "170.0 off default DTCS:23:N DTCS:23:N\n"
                      "134.0 none default DTCS:23:R DTCS:23:R\n";
    const struct {
        const char* memories;
        int first;       // CHIRP's Location of CH-1
        const char* how; // chirp_peer.py's write
        std::vector<std::string> more;
        std::string err;
    } cases[] = {
        {uhf,
         1,
         "new",
         {},
         "chirp.csv:2: Location 0 left out: Locations 1 to 6 are CH-1 to CH-6\n"},
        {vhf, 1, "", {}, ""},
        {vhf, 0, "new", {"--first", "0"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + c.how + "\n" + c.memories);
        std::string spec;
        std::istringstream lines(c.memories);
        int location = c.first;
        for (std::string line; std::getline(lines, line);)
            spec += std::to_string(location++) + " " + line + "\n";
        spit("memories.txt", spec);
        const Peer saved = chirp(std::string("write memories.txt chirp.csv ") + c.how);
        ASSERT_EQ(saved.status, 0) << saved.out;
        const std::string csv = slurp("chirp.csv");
        ASSERT_EQ(csv.find("\n0,") != std::string::npos, std::string(c.how) == "new") << csv;

        std::filesystem::remove("new.ch");
        std::vector<std::string> args = {"import-csv", "chirp.csv", "new.ch"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const test::Result imported = run(args);
        ASSERT_EQ(imported.status, exit_ok) << imported.err << csv;
        EXPECT_EQ(imported.err, c.err);
        const test::Result exported = run({"export-csv", "new.ch"});
        ASSERT_EQ(exported.status, exit_ok) << exported.err;
        spit("again.csv", exported.out);

        const std::vector<std::string> want = chirp_channels("chirp.csv", c.first);
        ASSERT_EQ(want.size(), 6u);
        EXPECT_EQ(chirp_channels("again.csv", 1), want) << exported.out;
    }

    // A seventh channel, at Location 7 of a new file, is refused by its line.
    std::string spec;
    for (int location = 1; location <= 7; ++location)
        spec += std::to_string(location) + " 44" + std::to_string(location) +
                ".0 none default "
                "none none\n";
    spit("memories.txt", spec);
    ASSERT_EQ(chirp("write memories.txt chirp.csv new").status, 0);
    std::filesystem::remove("new.ch");
    const test::Result r = run({"import-csv", "chirp.csv", "new.ch"});
    EXPECT_EQ(r.status, exit_faults);
    EXPECT_EQ(r.err, "chirp.csv:9: Location 7 is past CH-6: Locations 1 to 6 are CH-1 to CH-6\n"
                     "rq540 import-csv: nothing written\n");
}

} // namespace

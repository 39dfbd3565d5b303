// The companion tool's transfers, run as a dealer's script would run them:
// the built executable against the radio stand-in on a
// pseudo-terminal, its output not a terminal.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <sstream>

namespace e2e {
namespace {

// rq540 with its standard output and error on one pipe, and its backups
// in a directory of the test's.
class Rq540 : public Child {
  public:
    // The tool puts its files in tavo/backups under data_home, so tests that share a directory
    // also share its count of backups.
    Rq540(const std::vector<std::string>& args, const fs::path& data_home)
        : Child(argv(args), {.with_stderr = true,
                             .env = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                     "XDG_DATA_HOME=" + data_home.string()}}) {}

  private:
    // Static because it runs while the base class is being constructed, before this object has any
    // state of its own. The executable's path comes first, as a program's own name does.
    static std::vector<std::string> argv(const std::vector<std::string>& args) {
        std::vector<std::string> v = {TAVO_E2E_RQ540};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
};

// Gives each test a temporary directory of its own, removed afterwards. If it cannot be made, root
// stays empty, which is why the tests begin by asserting that it is not; without that their paths
// would be relative to the working directory.
class Rq540Radio : public testing::Test {
  protected:
    Rq540Radio() {
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // pattern holds the real name afterwards.
        std::string pattern = fs::temp_directory_path() / "tavo-rq540-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~Rq540Radio() override {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The data files in the backup directory (the records of the line
    // beside them are counted apart).
    int backups() const { return int(kept(".ch").size()); }
    // Looks only under root/data, so files of a run with another data home are not found here. A
    // directory that does not exist gives an empty list rather than an exception, which lets a
    // test expect zero backups when none was ever made.
    std::vector<fs::path> kept(const char* extension) const {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& f : fs::directory_iterator(root / "data/tavo/backups", ignored))
            if (f.path().extension() == extension) found.push_back(f.path());
        // Directory entries come in no particular order; sorting makes the result repeatable.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path root;
};

TEST_F(Rq540Radio, ReadTakesTheRadiosImageWithTheBandsSplit) {
    ASSERT_FALSE(root.empty());
    const fs::path sent = write_data_file(root / "site7.ch", site7());
    RadioSim radio({"--send", sent.string(), "--link", (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    const fs::path got = root / "got.ch";
    Rq540 rq({"read", "--port", radio.device(), "-o", got.string()}, root / "data");
    // The prompt shows that the tool has the port and is waiting. Telling the radio to send before
    // that could lose the first bytes.
    ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
    radio.tell();
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();
    // No progress line when the output is not a terminal.
    EXPECT_EQ(rq.output(), "Move CH selector from Ch 1 to Ch 2\n");
    // Both files are compared whole, 78 bytes: the 70 of the image and the 8 of the split. The
    // split does not cross the line, so the tool must have added the right one itself.
    EXPECT_EQ(read_file(got), read_file(sent));
    EXPECT_EQ(backups(), 1);
}

TEST_F(Rq540Radio, AFailedReadSaysWhyAndWritesNoFile) {
    ASSERT_FALSE(root.empty());
    // The silent radio stops after 30 of the 70 bytes. Its expected text ends before the port's
    // name, because the pseudo-terminal's name differs from run to run.
    const struct {
        const char* what;
        std::vector<std::string> radio;
        const char* said;
    } failures[] = {
        {"wrong sum", {"--bad-sum"}, "CHECKSUM ERROR"},
        {"radio falls silent", {"--silent-after", "30"}, "CHECK THE LEAD IS CONNECTED TO "},
    };
    const fs::path sent = write_data_file(root / "site7.ch", site7());
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        std::vector<std::string> args = {"--send", sent.string(), "--link",
                                         (root / "com1").string()};
        args.insert(args.end(), f.radio.begin(), f.radio.end());
        // Made anew for each case and gone at the end of the pass, so the next one can use the
        // same link.
        RadioSim radio(args);
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        const fs::path got = root / "got.ch";
        Rq540 rq({"read", "--port", radio.device(), "-o", got.string()}, root / "data");
        ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
        radio.tell();
        EXPECT_EQ(rq.finish(), 4) << rq.output();
        EXPECT_NE(rq.output().find(f.said), std::string::npos) << rq.output();
        // No pass leaves this file behind, so the next can use the same name and the check still
        // means something.
        EXPECT_FALSE(fs::exists(got));
    }
    // Counts data files only; a failed read still leaves its record of the line in the same
    // directory.
    EXPECT_EQ(backups(), 0);
}

TEST_F(Rq540Radio, WriteSendsTheFilesImageAtTheRadiosPace) {
    ASSERT_FALSE(root.empty());
    // The image carries the file's name, so this one goes out unchanged.
    const fs::path file = write_data_file(root / "SITE7.CH", site7());
    const fs::path received = root / "received.ch";
    // The pacing is timed on this side of the line: a busy machine may see a
    // byte a little late, and the next one that much early.
    RadioSim radio({"--receive", received.string(), "--raw", "--jitter", "15", "--link",
                    (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq({"write", "--port", radio.device(), file.string()}, root / "data");
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();
    // Without a terminal a successful write prints nothing at all, neither progress nor a closing
    // message, so a script can take any output as a sign of trouble.
    EXPECT_EQ(rq.output(), "");
    const Image want = site7();
    // The radio gets the 70 bytes of the image and not the 8 bytes of split that follow them in
    // the file.
    EXPECT_EQ(read_file(received), std::string(want.begin(), want.end()));
    EXPECT_EQ(backups(), 1);
}

TEST_F(Rq540Radio, NoPortIsAFailedTransfer) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "site7.ch", site7());
    const fs::path none = root / "no-such-port";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "--port", none.string(), "-o",
                                   (root / "got.ch").string()},
          std::vector<std::string>{"write", "--port", none.string(), file.string()}}) {
        SCOPED_TRACE(args.front());
        Rq540 rq(args, root / "data");
        EXPECT_EQ(rq.finish(), 4) << rq.output();
        EXPECT_NE(rq.output().find("PROBLEM WITH COM PORT"), std::string::npos) << rq.output();
    }
    EXPECT_FALSE(fs::exists(root / "got.ch"));
}

// The radio keeps what it was written and gives it back 0.3 s later, as
// the operator switches it to sending.
TEST_F(Rq540Radio, VerifyReadsBackWhatTheRadioHolds) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "SITE7.CH", site7());
    // The three exit statuses are told apart here: 0 when the read-back matches, 1 when it came
    // whole but differs, and 4 when the transfer itself failed. The radio options are added to
    // those common to all cases.
    const struct {
        const char* what;
        std::vector<std::string> radio;
        int status;
        const char* said;
    } cases[] = {
        {"gives back what it got", {}, 0, "Verified: the radio holds the plan sent\n"},
        // Byte 11 is CH-1's transmit frequency: 455.000 becomes 455.100 MHz.
        {"gives back a changed byte",
         {"--change-byte", "11"},
         1,
         "CH-1 TX FREQ 455.00000 -> 455.10000\n"},
        {"breaks off part way",
         {"--silent-after", "30"},
         4,
         "rq540 write: read-back: CHECK THE LEAD IS CONNECTED TO "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--receive",
                                         (root / "got.ch").string(),
                                         "--send-back",
                                         "--delay",
                                         "0.3",
                                         "--jitter",
                                         "15",
                                         "--link",
                                         (root / "com1").string()};
        args.insert(args.end(), c.radio.begin(), c.radio.end());
        RadioSim radio(args);
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        Rq540 rq({"write", "--port", radio.device(), "--verify", "--wait", "10", file.string()},
                 root / "data");
        EXPECT_EQ(rq.finish(), c.status) << rq.output();
        EXPECT_NE(rq.output().find(c.said), std::string::npos) << rq.output();
        // The prompt appears in every case, the broken one too, because the write has succeeded by
        // then and only the read-back can fail.
        EXPECT_NE(rq.output().find("Move CH selector from Ch 1 to Ch 2\n"), std::string::npos);
        EXPECT_EQ(radio.finish(), 0) << radio.output();
    }
    // A write each, and a read-back but for the one that broke off.
    EXPECT_EQ(backups(), 5);
}

// No other program can take the port between the write and the read-back.
TEST_F(Rq540Radio, VerifyHoldsThePortThroughTheReadBack) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "SITE7.CH", site7());
    // Has no delay, unlike the case above: the read-back starts when the test calls tell(), so the
    // pause after the write lasts as long as the probe needs.
    RadioSim radio({"--receive", (root / "got.ch").string(), "--send-back", "--jitter", "15"});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq({"write", "--port", radio.device(), "--verify", file.string()}, root / "data");
    // In a verified write this prompt comes after the image has been sent, so the probe below
    // falls exactly between the write and the read-back.
    ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
    Rq540 other({"probe", "--port", radio.device()}, root / "data");
    EXPECT_EQ(other.finish(), 4) << other.output();
    EXPECT_NE(other.output().find("free: no: " + radio.device() + ": in use by another program\n"),
              std::string::npos)
        << other.output();
    // Released only after the probe has finished; the first program must then complete as if
    // nobody had tried the port.
    radio.tell();
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();
}

TEST_F(Rq540Radio, AFleetWithTheMiddleRadioWrong) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "SITE7.CH", site7());
    RadioSim radio({"--receive", (root / "got.ch").string(), "--send-back", "--delay", "0.3",
                    "--radios", "3", "--faulty", "2", "--change-byte", "11", "--jitter", "15",
                    "--link", (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq(
        {"write", "--port", radio.device(), "--verify", "--wait", "10", "--repeat", file.string()},
        root / "data");
    // The answers come at once, as from a script: two radios more, then stop.
    rq.write("\n\nq\n");
    // The two blanks after the number are part of a result line, the same form the expression
    // below matches, so the wait is for a result.
    for (const char* radio_line : {"radio 1  ", "radio 2  ", "radio 3  "})
        ASSERT_TRUE(rq.wait_output(radio_line)) << rq.output();
    // One radio that differs makes the whole run end with 1, although the two others were
    // verified.
    EXPECT_EQ(rq.finish(), 1) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();

    // The per-radio lines, their times in order, and the summary, among
    // the operator's prompts.
    std::string lines, times;
    std::istringstream out(rq.output());
    // Takes a result line apart into radio, time and outcome. The time changes from run to run, so
    // it is left out of the text compared and checked only for its order.
    const std::regex radio_line("(radio \\d)  (\\d\\d:\\d\\d:\\d\\d)  (.*)");
    for (std::string line; std::getline(out, line);) {
        if (std::smatch m; std::regex_match(line, m, radio_line)) {
            lines += m[1].str() + "  " + m[3].str() + "\n";
            // Times of fixed width compare as text in clock order. Equal ones are allowed, as two
            // radios may be done within the same second.
            EXPECT_LE(times, m[2].str()) << "times in order";
            times = m[2].str();
        } else if (line.starts_with("3 radios")) {
            lines += line + "\n";
        }
    }
    EXPECT_EQ(lines, "radio 1  verified\n"
                     "radio 2  failed: CH-1 TX FREQ 455.00000 -> 455.10000\n"
                     "radio 3  verified\n"
                     "3 radios: 2 verified, 1 failed\n");
    // Three writes and three read-backs: the second radio's image differs but came whole, so it is
    // kept like the others.
    EXPECT_EQ(backups(), 6);
}

// The same fleet with --json: each radio's object on standard output as
// the radio is done, among the prompts on standard error, then the summary.
TEST_F(Rq540Radio, AFleetInJsonGivesAnObjectARadio) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "SITE7.CH", site7());
    RadioSim radio({"--receive", (root / "got.ch").string(), "--send-back", "--delay", "0.3",
                    "--radios", "3", "--faulty", "2", "--change-byte", "11", "--link",
                    (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq({"write", "--json", "--port", radio.device(), "--verify", "--wait", "10",
              "--repeat", file.string()},
             root / "data");
    rq.write("\n\nq\n");
    // Matches the raw text, so it relies on the number being the object's first key and on there
    // being no blanks between key and value.
    for (const char* radio_line : {"{\"radio\":1,", "{\"radio\":2,", "{\"radio\":3,"})
        ASSERT_TRUE(rq.wait_output(radio_line)) << rq.output();
    EXPECT_EQ(rq.finish(), 1) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();

    std::vector<nlohmann::json> objects;
    std::istringstream out(rq.output());
    // Both streams share one pipe here, so the prompts have to be sorted out: only lines that open
    // with a brace are parsed. An object spread over several lines would make the parser throw and
    // fail the test.
    for (std::string line; std::getline(out, line);)
        if (line.starts_with("{")) objects.push_back(nlohmann::json::parse(line));
    // Three radios and the summary. It has to stop the test when wrong, because the lines below
    // index the list without a check.
    ASSERT_EQ(objects.size(), 4u) << rq.output();
    EXPECT_EQ(objects[0]["outcome"], "verified");
    // The radio's own object says how it failed, while the summary counts it simply among the
    // failed.
    EXPECT_EQ(objects[1]["outcome"], "differs");
    // Compared as parsed values, so the order of the keys and the blanks do not matter.
    EXPECT_EQ(objects[1]["differences"],
              nlohmann::json::parse(R"([{"field": "CH-1 TX FREQ", "before": "455.00000",
                                         "after": "455.10000"}])"));
    EXPECT_EQ(objects[2]["outcome"], "verified");
    EXPECT_EQ(objects[3]["radios"], 3);
    EXPECT_EQ(objects[3]["verified"], 2);
    EXPECT_EQ(objects[3]["failed"], 1);
    EXPECT_EQ(objects[3]["file"], file.string());
}

TEST_F(Rq540Radio, DiffReadsTheRadioFirst) {
    ASSERT_FALSE(root.empty());
    const fs::path sent = write_data_file(root / "SITE7.CH", site7());
    Image other = site7();
    other[11] = 0x51; // CH-1 transmits on 455.100 MHz
    // The last byte is the sum of the others, so raising byte 11 from 0x50 to 0x51 raises it by
    // one as well, from 0x7B to 0x7C. Otherwise the plan would be a damaged file and not merely a
    // different one.
    other[69] = uint8_t(other[69] + 0x01);
    fs::create_directory(root / "plan");
    // Of the same name, so that the name fields are the same.
    const fs::path plan = write_data_file(root / "plan" / "SITE7.CH", other);
    RadioSim radio({"--send", sent.string(), "--link", (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq({"diff", "--port", radio.device(), plan.string()}, root / "data");
    ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
    radio.tell();
    EXPECT_EQ(rq.finish(), 1) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();
    // The radio's value stands on the left and the file's on the right: the radio sent 455.000 MHz
    // and the plan has 455.100.
    EXPECT_EQ(rq.output(),
              "Move CH selector from Ch 1 to Ch 2\nCH-1 TX FREQ 455.00000 -> 455.10000\n");
    // The image read for a comparison is kept as a backup just like one from a plain read.
    EXPECT_EQ(backups(), 1);
}

// A pseudo-terminal has no modem lines; a transfer counts DSR as present.
TEST_F(Rq540Radio, ProbeSaysWhatThePortIs) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "site7.ch", site7());
    // Told never, so it stays silent.
    RadioSim silent({"--send", file.string()});
    ASSERT_FALSE(silent.device().empty()) << silent.output();
    const std::string free_port = "opens: yes\n"
                                  "serial line: yes, set to 9600 baud 8N2\n"
                                  "free: yes, held for this probe alone\n"
                                  "modem lines: none (a pseudo-terminal or an adapter without "
                                  "them; DSR counts as present)\n";
    const fs::path none = root / "no-such-port";
    // The cases stop at successive steps: a missing device at opening, /dev/null at the serial
    // line, and the silent port only at the loopback. The first and the last use the same port, so
    // a probe must let go of it when it ends.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {"a free pseudo-terminal", {"probe", "--port", silent.device()}, 0, free_port},
        {"a missing device",
         {"probe", "--port", none.string()},
         4,
         "opens: no: " + none.string() + ": no such device\n"},
        {"no serial line",
         {"probe", "--port", "/dev/null"},
         4,
         "opens: yes\nserial line: no: /dev/null: not a serial device\n"},
        {"a silent far end",
         {"probe", "--port", silent.device(), "--loopback"},
         4,
         free_port + "loopback: sent 16 of 16 bytes (55 AA 00 FF 0F F0 01 80 52 51 2D 35 34 30 "
                     "0D 0A), nothing came back within 1 s\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each output is compared whole, so a step that follows a failed one may print nothing.
        Rq540 rq(c.args, root / "data");
        EXPECT_EQ(rq.finish(), c.status) << rq.output();
        EXPECT_EQ(rq.output(), c.out);
    }
}

TEST_F(Rq540Radio, ProbeOfAPortAnotherProgramHolds) {
    ASSERT_FALSE(root.empty());
    const fs::path file = write_data_file(root / "site7.ch", site7());
    // This radio is never told to send, so the read below goes on waiting and keeps the port for
    // as long as the probe runs.
    RadioSim radio({"--send", file.string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    // A read waiting for the radio holds the port.
    Rq540 reader({"read", "--port", radio.device(), "-o", (root / "got.ch").string()},
                 root / "data");
    ASSERT_TRUE(reader.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << reader.output();
    Rq540 rq({"probe", "--port", radio.device()}, root / "data");
    EXPECT_EQ(rq.finish(), 4) << rq.output();
    // On a held port the serial line is reported without the settings a free port shows, and
    // nothing follows the refusal, neither modem lines nor a loopback.
    EXPECT_EQ(rq.output(), "opens: yes\nserial line: yes\nfree: no: " + radio.device() +
                               ": in use by another program\n");
}

TEST_F(Rq540Radio, ProbeLoopsBytesBackThroughALeadThatEchoes) {
    ASSERT_FALSE(root.empty());
    RadioSim lead({"--echo"});
    ASSERT_FALSE(lead.device().empty()) << lead.output();
    Rq540 rq({"probe", "--port", lead.device(), "--loopback"}, root / "data");
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    // The round trip's time varies, so it is matched by form only. A dot does not match a line
    // break in this grammar, hence the group that lets any lines stand before the last one.
    const std::regex loopback(
        "(.|\n)*\nloopback: sent 16 of 16 bytes \\(55 AA 00 FF 0F F0 01 80 52 51 2D 35 34 30 0D "
        "0A\\), 16 came back in [0-9]+\\.[0-9] ms, unchanged\n");
    EXPECT_TRUE(std::regex_match(rq.output(), loopback)) << rq.output();
    EXPECT_EQ(lead.finish(), 0) << lead.output();
    EXPECT_NE(lead.output().find("ECHOED 16 BYTES"), std::string::npos) << lead.output();

    RadioSim again({"--echo"});
    ASSERT_FALSE(again.device().empty()) << again.output();
    Rq540 json({"probe", "--json", "--port", again.device(), "--loopback"}, root / "data");
    EXPECT_EQ(json.finish(), 0) << json.output();
    // The whole output, standard error included, has to be a single JSON value; a stray message on
    // either stream would make the parser throw.
    const nlohmann::json found = nlohmann::json::parse(json.output());
    EXPECT_EQ(found["port"], again.device());
    EXPECT_EQ(found["serves"], true);
    EXPECT_EQ(found["loopback"]["sent"], "55 AA 00 FF 0F F0 01 80 52 51 2D 35 34 30 0D 0A");
    EXPECT_EQ(found["loopback"]["back"], found["loopback"]["sent"]);
    EXPECT_EQ(found["loopback"]["unchanged"], true);
    EXPECT_GT(found["loopback"]["ms"].get<double>(), 0.0);
    EXPECT_EQ(again.finish(), 0) << again.output();
}

// A read, a write and a failed read against the stand-in each keep their
// record of the line, shown by rq540 wire with its marked gaps; the failed
// read replayed gives the same failure as the original.
TEST_F(Rq540Radio, TransfersAreRecordedShownAndReplayed) {
    ASSERT_FALSE(root.empty());
    const fs::path sent = write_data_file(root / "SITE7.CH", site7());
    // Runs one read and returns its exit status and output, leaving the record under the data
    // directory given. It uses EXPECT because ASSERT returns without a value, which a lambda that
    // returns one cannot do. The output name is the same each time, so --force lets a later read
    // go ahead although the first has already written the file.
    const auto read = [&](std::vector<std::string> radio_args, const fs::path& data) {
        RadioSim radio(radio_args);
        EXPECT_FALSE(radio.device().empty()) << radio.output();
        Rq540 rq({"read", "--port", radio.device(), "-o", (root / "got.ch").string(), "--force"},
                 data);
        EXPECT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
        radio.tell();
        const std::optional<int> status = rq.finish();
        radio.finish();
        return std::make_pair(status, rq.output());
    };
    const auto wire = [&](const fs::path& record) {
        Rq540 rq({"wire", record.string()}, root / "data");
        EXPECT_EQ(rq.finish(), 0) << rq.output();
        return rq.output();
    };

    EXPECT_EQ(read({"--send", sent.string()}, root / "data").first, 0);
    ASSERT_EQ(kept(".wire").size(), 1u);
    const fs::path read_record = kept(".wire")[0];
    // A record and its backup have the same name but for the extension. replace_extension changes
    // the path it is called on, so it works on a copy.
    EXPECT_TRUE(fs::exists(fs::path(read_record).replace_extension(".ch"))) << "beside its backup";
    EXPECT_NE(wire(read_record).find("outcome read: 70 bytes, the sum right\n0 gaps marked\n"),
              std::string::npos);

    {
        RadioSim radio({"--receive", (root / "received.ch").string(), "--raw", "--jitter", "15"});
        Rq540 rq({"write", "--port", radio.device(), sent.string()}, root / "data");
        EXPECT_EQ(rq.finish(), 0) << rq.output();
        radio.finish();
    }
    std::vector<fs::path> records = kept(".wire");
    ASSERT_EQ(records.size(), 2u);
    // The list is sorted by name, and either record may come first; the write's is the one that is
    // not already known as the read's.
    const fs::path write_record = records[0] == read_record ? records[1] : records[0];
    const std::string written = wire(write_record);
    EXPECT_NE(written.find("  tx  "), std::string::npos) << written;
    EXPECT_NE(written.find("outcome written: 70 bytes sent\n0 gaps marked\n"), std::string::npos)
        << written;

    // The failed read keeps its record in a directory of its own, to be
    // replayed from there.
    const fs::path bench = root / "bench";
    // The radio stops after 40 of the 70 bytes, the place that both the record and the message
    // must name below.
    const auto original = read({"--send", sent.string(), "--silent-after", "40"}, bench);
    EXPECT_EQ(original.first, 4);
    std::vector<fs::path> failed;
    for (const auto& f : fs::directory_iterator(bench / "tavo/backups"))
        failed.push_back(f.path());
    // A single file shows that no partial image was saved. The directory is listed here directly
    // because kept() looks only under root/data.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].extension(), ".wire") << "no backup, but the record";
    const std::string shown = wire(failed[0]);
    EXPECT_NE(shown.find("rx  -- timeout"), std::string::npos) << shown;
    EXPECT_NE(shown.find("after byte 40 of 70"), std::string::npos) << shown;

    const auto replayed = read({"--replay", failed[0].string()}, root / "replay");
    EXPECT_EQ(replayed.first, original.first);
    // The same failure, named by the replay's own device.
    const std::regex device("/dev/pts/[0-9]+");
    // With the pseudo-terminal's name replaced on both sides, the rest must agree to the letter,
    // prompt and error message alike.
    EXPECT_EQ(std::regex_replace(replayed.second, device, "DEV"),
              std::regex_replace(original.second, device, "DEV"));
    // Makes sure the two outputs agree on the intended failure and not on some other one they
    // happen to share.
    EXPECT_NE(original.second.find("after byte 40 of 70"), std::string::npos) << original.second;
}

} // namespace
} // namespace e2e

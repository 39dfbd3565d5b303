// The ledger as a dealer meets it: rq540 against the radio stand-in, the
// records read back by rq540 itself, by a JSON parser of another language
// and by the sqlite3 program, and a ledger held by another program.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {
namespace {

// Runs the real command-line program against a simulated radio and then checks what its ledger
// holds. Each fixture test gets a scratch directory of its own, which holds the channel files, the
// simulated radio's links and the data directory with the ledger, so the records of one test never
// show up in another. A transfer leaves one record when it begins and another with its result, and
// the tests stop or block it between the two. The full-screen test stands outside the fixture,
// uses a session's own directory and borrows only the shell helper.
class Ledger : public testing::Test {
  protected:
    Ledger() {
        // mkdtemp rewrites the X's of this string in place, so the string must be writable and
        // holds the real name afterwards. If it fails, root stays empty, and that is why each test
        // begins by asserting that root is not empty.
        std::string pattern = fs::temp_directory_path() / "tavo-ledger-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~Ledger() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the whole test run.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // rq540 with its output and errors on one pipe, its data under root.
    std::unique_ptr<Child> rq540(std::vector<std::string> args) {
        // The arguments are taken by value, so the program's path can go in front as argv[0]
        // without touching the caller's list.
        args.insert(args.begin(), TAVO_E2E_RQ540);
        return std::make_unique<Child>(
            args, Child::Options{.with_stderr = true,
                                 .env = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                         "XDG_DATA_HOME=" + (root / "data").string()}});
    }

  public:
    // What a shell command writes on its standard output.
    static std::string shell(const std::string& command) {
        // The command's exit status is dropped and its standard error is not captured. A command
        // that fails or cannot start gives short or empty text, which the caller's comparison then
        // shows as a mismatch.
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            // fread returns a short count at the end of the output and then 0, which ends the
            // loop. The buffer has no terminating NUL, so exactly n bytes are appended.
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
                out.append(buffer, n);
            ::pclose(p);
        }
        return out;
    }

  protected:
    // Follows from the XDG_DATA_HOME that rq540() sets; the two must change together.
    fs::path ledger() const { return root / "data/tavo/ledger.sqlite"; }

    fs::path root;
};

TEST_F(Ledger, AReadAndAVerifiedWriteMakeAReceipt) {
    ASSERT_FALSE(root.empty());
    Image came_in = site7();
    came_in[7] = 0x44; // CH-1 RX FREQ 440.000 rather than 450.000
    // The last of the 70 bytes moves by the same difference as byte 7, wrapped to eight bits, so
    // it keeps its relation to the sum of the bytes before it.
    came_in[69] = uint8_t(came_in[69] + 0x44 - site7()[7]);
    const fs::path old_plan = write_data_file(root / "OLD.CH", came_in);
    const fs::path plan = write_data_file(root / "SITE7.CH", site7());
    {
        RadioSim radio({"--send", old_plan.string(), "--link", (root / "com1").string()});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        auto read = rq540(
            {"read", "--port", radio.device(), "--radio", "FB07", "-o", (root / "in.ch").string()});
        // The prompt shows that the program has reached its wait for the radio; only then is the
        // simulated radio told to go on.
        ASSERT_TRUE(read->wait_output("Move CH selector")) << read->output();
        radio.tell();
        EXPECT_EQ(read->finish(), 0) << read->output();
    }
    {
        RadioSim radio({"--receive", (root / "got.ch").string(), "--send-back", "--jitter", "15"});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        auto write = rq540(
            {"write", "--port", radio.device(), "--radio", "FB07", "--verify", plan.string()});
        // With --verify the prompt comes from the read-back, so waiting for it also waits out the
        // write before it.
        ASSERT_TRUE(write->wait_output("Move CH selector")) << write->output();
        radio.tell();
        EXPECT_EQ(write->finish(), 0) << write->output();
    }

    // Three actions, the read, the write and the verify, each leave a begun and a result record: 3
    // x 2 = 6.
    auto check = rq540({"log", "--check"});
    EXPECT_EQ(check->finish(), 0) << check->output();
    EXPECT_NE(check->output().find("The chain is whole: 6 records.\nHead hash: "),
              std::string::npos)
        << check->output();
    auto receipt = rq540({"receipt", "FB07"});
    EXPECT_EQ(receipt->finish(), 0) << receipt->output();
    for (const char* said :
         {"Came in:    read ", "Read-back:  matched",
          "Changes from before to after:\n  CH-1 RX FREQ 440.00000 -> 450.00000\n"})
        EXPECT_NE(receipt->output().find(said), std::string::npos) << receipt->output();

    // The log's JSON as another language's parser takes it, and the records
    // as the sqlite3 program sees them.
    const std::string env = "XDG_DATA_HOME=" + (root / "data").string() + " ";
    // The log gives one JSON object a line and one line a transfer, so the six records come out as
    // three entries. The variable set in front applies to rq540 alone, not to python3.
    EXPECT_EQ(shell(env + TAVO_E2E_RQ540 +
                    " log --json | python3 -c 'import json, sys; "
                    "print(\" \".join(json.loads(l)[\"what\"] + \":\" + json.loads(l)"
                    "[\"outcome\"] for l in sys.stdin))'"),
              "read:done write:done verify:done\n");
    // Begun records carry an image of length 0, results the full 70 bytes. In SQL, joining with
    // NULL gives NULL and group_concat skips it, so a record with a NULL in one of these columns
    // would vanish from the list. The timeout lets sqlite3 wait up to 5 s for a lock instead of
    // failing at once.
    EXPECT_EQ(shell("sqlite3 -cmd \".timeout 5000\" " + ledger().string() +
                    " \"SELECT group_concat(kind || ':' || action || ':' || tag || ':' || "
                    "length(image), ' ') FROM records\""),
              "begun:read:FB07:0 result:read:FB07:70 begun:write:FB07:0 result:write:FB07:70 "
              "begun:verify:FB07:0 result:verify:FB07:70\n");
}

// A read-back that breaks off: the write is done, its verify failed with
// the command's reason.
TEST_F(Ledger, AFailedReadBackIsRecordedWithItsReason) {
    ASSERT_FALSE(root.empty());
    const fs::path plan = write_data_file(root / "SITE7.CH", site7());
    RadioSim radio({"--receive", (root / "got.ch").string(), "--send-back", "--delay", "0.3",
                    "--silent-after", "30", "--jitter", "15"});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    auto write = rq540({"write", "--port", radio.device(), "--radio", "FB07", "--verify", "--wait",
                        "10", plan.string()});
    // The exit status reports the failed verify although the write before it succeeded.
    EXPECT_EQ(write->finish(), 4) << write->output();
    auto log = rq540({"log", "--failed"});
    EXPECT_EQ(log->finish(), 0);
    EXPECT_NE(log->output().find("  FB07  " + radio.device() + "  verify  failed  " +
                                 plan.string() + "  (CHECK THE LEAD IS CONNECTED TO "),
              std::string::npos)
        << log->output();
    // The spaces on both sides match the action as a column of its own, so the word inside a path
    // or a message does not count.
    EXPECT_EQ(log->output().find("  write  "), std::string::npos) << "the write itself was done";
}

// A read killed while it waits for the radio leaves a whole ledger that
// shows it unfinished.
TEST_F(Ledger, AKilledTransferShowsAsUnfinished) {
    ASSERT_FALSE(root.empty());
    const fs::path sent = write_data_file(root / "SITE7.CH", site7());
    RadioSim radio({"--send", sent.string(), "--link", (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    auto read = rq540(
        {"read", "--port", radio.device(), "--radio", "FB07", "-o", (root / "got.ch").string()});
    ASSERT_TRUE(read->wait_output("Move CH selector")) << read->output();
    // SIGKILL cannot be caught, so the program has no chance to add a result; whatever the ledger
    // shows was stored before the prompt appeared.
    read->signal(SIGKILL);
    EXPECT_EQ(read->finish(), 128 + SIGKILL);
    auto log = rq540({"log"});
    EXPECT_EQ(log->finish(), 0);
    EXPECT_NE(log->output().find("  FB07  " + radio.device() + "  read  unfinished  "),
              std::string::npos)
        << log->output();
    // A begun record without its result must not break the chain.
    auto check = rq540({"log", "--check"});
    EXPECT_EQ(check->finish(), 0) << check->output();
}

// Another program holds the ledger from the moment the read has begun: the
// read's result stands, the command says its record is missing, and the
// ledger shows the read unfinished.
TEST_F(Ledger, AResultThatCannotBeRecordedLeavesTheTransferUnfinished) {
    ASSERT_FALSE(root.empty());
    const fs::path sent = write_data_file(root / "SITE7.CH", site7());
    RadioSim radio({"--send", sent.string(), "--link", (root / "com1").string()});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    auto read = rq540(
        {"read", "--port", radio.device(), "--radio", "FB07", "-o", (root / "got.ch").string()});
    ASSERT_TRUE(read->wait_output("Move CH selector")) << read->output();
    // Started only after the prompt, when the begun record is already stored; a lock taken earlier
    // would block that record too.
    Child holder({"/usr/bin/sqlite3", ledger().string()}, {});
    // BEGIN IMMEDIATE takes the write lock at once rather than at the first write. The SELECT
    // prints its word after that, so seeing it means the lock is held.
    holder.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
    ASSERT_TRUE(holder.wait_output("held")) << holder.output();
    radio.tell();
    EXPECT_EQ(read->finish(), 3) << read->output();
    // The lock is released only after the read has ended, so it outlasts the 5 s the program waits
    // for it.
    holder.write("ROLLBACK;\n.quit\n");
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(read_file(root / "got.ch"), read_file(sent)) << "the read stands";
    // Record 1 is the begun record, the first in this fresh ledger.
    EXPECT_NE(read->output().find(
                  "the ledger's record of how the read ended is missing: " + ledger().string() +
                  ": locked by another program for longer than 5 s; record 1 "
                  "shows it unfinished\n"),
              std::string::npos)
        << read->output();
    auto log = rq540({"log"});
    EXPECT_EQ(log->finish(), 0);
    EXPECT_NE(log->output().find("  FB07  " + radio.device() + "  read  unfinished  "),
              std::string::npos)
        << log->output();
}

// The full screen records its read; with a ledger that cannot be written it
// reads all the same and says why on the message line.
TEST(ScreenLedger, TheReadIsRecordedOrTheMessageLineSaysWhyNot) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a ledger" : "a directory for a ledger");
        Launch launch;
        // The relative path is resolved in the session's directory, where the test looks for the
        // file below.
        launch.env = {"TAVO_LEDGER=ledger.sqlite"};
        Session s(launch);
        // A directory in the ledger's place stops even root from opening it as a database, which
        // removing write permission would not.
        if (!writable) fs::create_directory(s.dir() / "ledger.sqlite");
        ASSERT_TRUE(s.to_main_screen());
        const fs::path sent = write_data_file(s.root() / "site7.ch", site7());
        RadioSim radio({"--send", sent.string(), "--link", (s.root() / "com1").string()});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        s.keys({"M-r"});
        ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
        s.keys({"u"});
        ASSERT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
        s.keys({"Space"});
        ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
        radio.tell();
        // The channel row shows the values that were read, so this holds the read to the same
        // result in both cases.
        ASSERT_TRUE(s.wait_row(
            13, "        CH-1    450.00000    100.0   off      455.00000    100.0   off"));
        const std::string ledger = (s.dir() / "ledger.sqlite").string();
        if (writable) {
            // The begun record's outcome is empty rather than NULL, which gives the two colons in
            // "read::0" and keeps the record in the list.
            EXPECT_EQ(
                Ledger::shell(
                    "sqlite3 -cmd \".timeout 5000\" " + ledger +
                    " \"SELECT group_concat(program || ':' || kind || ':' || action || ':' || "
                    "outcome || ':' || length(image), ' ') FROM records\""),
                "tavo:begun:read::0 tavo:result:read:done:70\n");
        } else {
            EXPECT_TRUE(
                s.wait_row(24, "  LEDGER NOT WRITTEN: ledger.sqlite: A DIRECTORY, NOT A FILE"));
        }
    }
}

} // namespace
} // namespace e2e

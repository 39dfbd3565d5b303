// rq540 fleet against one radio stand-in a lane, with an operator who
// confirms each lane when it asks, as a dealer at the bench would.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace e2e {
namespace {

class Fleet : public testing::Test {
  protected:
    Fleet() {
        std::string pattern = fs::temp_directory_path() / "tavo-fleet-XXXXXX";
        // mkdtemp replaces the X's in the string itself. If it fails, root stays empty, which each
        // test checks before anything else.
        if (::mkdtemp(pattern.data())) root = pattern;
        plan = write_data_file(root / "SITE7.CH", site7());
    }
    ~Fleet() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void roster(const std::string& csv) { std::ofstream(root / "roster.csv") << csv; }

    // A radio-sim playing `radios` radios on lane `n`: each sends the plan
    // as its own image (0.2 s into its turn, or when told), takes the write
    // and sends it back.
    std::unique_ptr<RadioSim> lane(int n, int radios, std::vector<std::string> more = {},
                                   bool when_told = false) {
        std::vector<std::string> args = {
            "--receive", (root / ("got" + std::to_string(n) + ".ch")).string(),
            "--send-back", "--delay", "0.2", "--before", plan.string(), "--radios",
            std::to_string(radios), "--jitter", "15", "--timeout", "30", "--link",
            (root / ("lead" + std::to_string(n))).string()};
        // Without this option the radio sends its image only once the test calls tell(), which
        // lets a test hold a lane waiting for as long as it needs.
        if (!when_told) args.insert(args.end(), {"--before-delay", "0.2"});
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<RadioSim>(args);
    }

    std::unique_ptr<Child> rq540(std::vector<std::string> args) {
        std::vector<std::string> argv = {TAVO_E2E_RQ540};
        argv.insert(argv.end(), args.begin(), args.end());
        // The data directory lies under root, so successive runs in one test share their ledger
        // while separate tests do not. Standard error is collected too, so output() holds prompts
        // and messages from both streams.
        return std::make_unique<Child>(
            argv, Child::Options{.with_stderr = true,
                                 .env = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                         "XDG_DATA_HOME=" + (root / "data").string()}});
    }
    std::unique_ptr<Child> fleet(int lanes, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"fleet", plan.string(), "--roster",
                                         (root / "roster.csv").string(), "--wait", "5"};
        for (int n = 1; n <= lanes; ++n)
            args.insert(args.end(), {"--port", (root / ("lead" + std::to_string(n))).string()});
        args.insert(args.end(), more.begin(), more.end());
        return rq540(args);
    }

    // Confirms each lane as it asks, `count` times in all.
    static void confirm(Child& rq, int count) {
        // The search starts from the beginning of the output on each call, so a second call on the
        // same child meets the earlier prompts again and its count must include them.
        size_t from = 0;
        for (int i = 0; i < count; ++i) {
            const auto at = rq.wait_output_from(from, "into receiving mode, then type ");
            ASSERT_TRUE(at) << rq.output();
            const size_t number = *at + std::string_view("into receiving mode, then type ").size();
            // The prompt may come in more than one read: wait for its end.
            const auto eol = rq.wait_output_from(number, "\n");
            ASSERT_TRUE(eol) << rq.output();
            const size_t end = *eol;
            const std::string lane = rq.output().substr(number, end - number);
            // The prompt ends in what to type: "Enter" is answered with an empty line, a lane
            // number such as "2" with "2" and a line end.
            rq.write(lane == "Enter" ? "\n" : lane + "\n");
            from = end;
        }
    }

    // Takes the digest from a separate tool, so the ledger's value is not compared with the
    // program's own arithmetic.
    static std::string run_sha256sum(const fs::path& file) {
        Child sum({"/usr/bin/sha256sum", file.string()}, {});
        sum.finish();
        return sum.output();
    }

    // The exit status is dropped, so callers judge the run by its text alone.
    std::string run_out(std::vector<std::string> args) {
        auto rq = rq540(args);
        rq->finish();
        return rq->output();
    }

    fs::path root, plan;
};

TEST_F(Fleet, TwoLanesGiveEachRadioItsOwnPlanAndTheLedgerHoldsThem) {
    ASSERT_FALSE(root.empty());
    // The blank cell of FB04 leaves CH-2 as the plan has it, so its diff must not name that field.
    roster("tag,CH-2 RX FREQ\nFB01,446.000\nFB02,447.000\nFB03,448.000\nFB04,\n");
    auto one = lane(1, 2), two = lane(2, 2);
    ASSERT_FALSE(one->device().empty() || two->device().empty());
    auto rq = fleet(2);
    // Two lanes with two radios each make four prompts, in whatever order the lanes reach them.
    confirm(*rq, 4);
    EXPECT_EQ(rq->finish(), 0) << rq->output();
    EXPECT_EQ(one->finish(), 0) << one->output();
    EXPECT_EQ(two->finish(), 0) << two->output();
    const std::string& out = rq->output();
    for (const char* tag : {"FB01", "FB02", "FB03", "FB04"})
        EXPECT_NE(out.find(std::string(tag) + ": verified"), std::string::npos) << tag << out;
    EXPECT_NE(out.find("4 done, 0 failed, 0 skipped, 0 left"), std::string::npos) << out;

    // What each lane's last radio holds is its own row's plan.
    for (int n : {1, 2}) {
        // Which lane takes which tag depends on timing, so the tag is read from the output. The
        // last "lane 1 FB" marks the lane's last radio; its position plus the 7 characters of
        // "lane 1 " is where the four characters of the tag begin.
        const std::string last = out.substr(0, out.rfind("lane " + std::to_string(n) + " FB"));
        const std::string tag = out.substr(last.size() + 7, 4);
        const std::string diff =
            run_out({"diff", plan.string(), (root / ("got" + std::to_string(n) + ".ch")).string()});
        const std::map<std::string, std::string> rx = {
            {"FB01", "446.00000"}, {"FB02", "447.00000"}, {"FB03", "448.00000"}, {"FB04", ""}};
        if (rx.at(tag).empty())
            EXPECT_EQ(diff.find("CH-2 RX FREQ"), std::string::npos) << tag << diff;
        else
            EXPECT_NE(diff.find("CH-2 RX FREQ 446.12500 -> " + rx.at(tag)), std::string::npos)
                << tag << diff;
    }

    // Every radio's read, write and read-back, with its tag, naming the plan
    // file and the SHA-256 of its bytes.
    const std::string sums = run_sha256sum(plan);
    const std::string sha256 = sums.substr(0, sums.find(' '));
    // A SHA-256 is 64 hexadecimal digits; anything else means sha256sum gave no digest, and the
    // comparisons below would mean nothing.
    ASSERT_EQ(sha256.size(), 64u) << sums;
    const std::string log = run_out({"log", "--json"});
    std::map<std::string, int> done;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto obj = nlohmann::json::parse(line);
        if (obj.value("outcome", "") != "done") continue;
        // Counts finished steps under keys such as "FB01 read". A step that is missing reads as 0
        // below and a repeated one as 2, so both fail the check for exactly 1.
        done[obj.value("tag", "") + " " + obj.value("what", "")]++;
        EXPECT_EQ(obj.value("file", ""), plan.string()) << line;
        EXPECT_EQ(obj.value("file_sha256", ""), sha256) << line;
    }
    for (const char* tag : {"FB01", "FB02", "FB03", "FB04"})
        for (const char* action : {"read", "write", "verify"})
            EXPECT_EQ(done[std::string(tag) + " " + action], 1) << tag << " " << action << "\n" << log;

    // Done now: --status without a port, and a rerun has nothing to do.
    auto status = rq540({"fleet", plan.string(), "--roster", (root / "roster.csv").string(), "--status"});
    EXPECT_EQ(status->finish(), 0) << status->output();
    EXPECT_NE(status->output().find("4 done, 0 failed, 0 left"), std::string::npos);
}

TEST_F(Fleet, ARadioThatGivesBackAnotherPlanFailsAloneAndIsLeftToDo) {
    ASSERT_FALSE(root.empty());
    roster("tag\nA1\nA2\n");
    auto one = lane(1, 1, {"--change-byte", "11"}), two = lane(2, 1);
    ASSERT_FALSE(one->device().empty() || two->device().empty());
    auto rq = fleet(2, {"--json"});
    confirm(*rq, 2);
    // One failed radio makes the exit status 1, even though the other lane finished its work.
    EXPECT_EQ(rq->finish(), 1) << rq->output();
    std::map<std::string, std::string> verdict;
    nlohmann::json summary;
    std::istringstream lines(rq->output());
    for (std::string line; std::getline(lines, line);) {
        // The prompts that confirm() answers are in the same output, so lines that are not objects
        // are passed over.
        if (!line.starts_with("{")) continue;
        const auto obj = nlohmann::json::parse(line);
        const std::string event = obj.value("event", "");
        if (event == "verified" || event == "failed") verdict[obj["tag"]] = event;
        if (event == "summary") summary = obj;
    }
    EXPECT_EQ(verdict["A1"], "failed") << rq->output();
    EXPECT_EQ(verdict["A2"], "verified") << rq->output();
    // An assertion, because the next lines index the first entry.
    ASSERT_EQ(summary["failed"].size(), 1u) << rq->output();
    EXPECT_EQ(summary["failed"][0]["tag"], "A1");
    EXPECT_NE(summary["failed"][0]["error"].get<std::string>().find("another plan read back"),
              std::string::npos);

    auto status = rq540({"fleet", plan.string(), "--roster", (root / "roster.csv").string(), "--status"});
    // A new process with no port has only the ledger to go by, so this also shows that the failure
    // was kept.
    EXPECT_EQ(status->finish(), 1);
    EXPECT_NE(status->output().find("A1  failed: CH-1 TX FREQ"), std::string::npos) << status->output();
    EXPECT_NE(status->output().find("A2  done"), std::string::npos) << status->output();
}

TEST_F(Fleet, ALaneWhoseDeviceGoesAwayStopsAlone) {
    ASSERT_FALSE(root.empty());
    roster("tag\nB1\nB2\nB3\n");
    // Lane 2's radio is never told to send, so that lane is still waiting for its first image when
    // its device goes.
    auto one = lane(1, 2), two = lane(2, 1, {}, true);
    ASSERT_FALSE(one->device().empty() || two->device().empty());
    auto rq = fleet(2);
    ASSERT_TRUE(rq->wait_output("lane 2 (")) << rq->output();
    two->stop();
    ASSERT_TRUE(rq->wait_output("lane 2: the device")) << rq->output();
    // Both prompts come from lane 1, which does B1 and then the B2 given up by lane 2.
    confirm(*rq, 2);
    // Lane 1's stand-in goes when its two radios are done: then every lane
    // has failed, with B3 left.
    EXPECT_EQ(rq->finish(), 4) << rq->output();
    const std::string& out = rq->output();
    EXPECT_NE(out.find("went away; the lane stops"), std::string::npos) << out;
    EXPECT_NE(out.find("lane 1 B1: verified"), std::string::npos) << out;
    EXPECT_NE(out.find("lane 1 B2: verified"), std::string::npos)
        << "the lost lane's tag goes to the other\n" << out;
    EXPECT_NE(out.find("2 done, 0 failed, 0 skipped, 1 left"), std::string::npos) << out;
}

TEST_F(Fleet, ARunKilledMidRadioIsTakenUpAgain) {
    ASSERT_FALSE(root.empty());
    roster("tag\nK1\nK2\n");
    {
        auto one = lane(1, 2);
        auto rq = fleet(1);
        confirm(*rq, 1);
        ASSERT_TRUE(rq->wait_output("K1: verified")) << rq->output();
        confirm(*rq, 2); // the first answer is found again; the second is K2's
        // The kill must fall between the write and the end of the read-back, and this message
        // marks that moment.
        ASSERT_TRUE(rq->wait_output("K2: written")) << rq->output();
        // SIGKILL cannot be caught, so the next run can know only what the ledger already held.
        rq->signal(SIGKILL);
        EXPECT_EQ(rq->finish(), 128 + SIGKILL);
    }
    // One radio is enough now, since K1 is done and only K2 needs another turn.
    auto one = lane(1, 1);
    auto rq = fleet(1);
    ASSERT_TRUE(rq->wait_output("done before, skipped: K1")) << rq->output();
    ASSERT_TRUE(rq->wait_output("K2: the read-back after a write was cut off in an earlier run"))
        << rq->output();
    confirm(*rq, 1);
    EXPECT_EQ(rq->finish(), 0) << rq->output();
    EXPECT_NE(rq->output().find("lane 1 K2: verified"), std::string::npos) << rq->output();
    // The absence of this line shows that K1 was not done a second time.
    EXPECT_EQ(rq->output().find("K1: verified"), std::string::npos) << rq->output();
}

TEST_F(Fleet, AskedTagsAreCheckedAgainstTheRoster) {
    ASSERT_FALSE(root.empty());
    roster("tag\nT1\nT2\n");
    auto one = lane(1, 2, {}, true);
    auto rq = fleet(1, {"--ask-tag"});
    ASSERT_TRUE(rq->wait_output("connect the next radio")) << rq->output();
    // The radio sends only after the prompt has appeared, so the tag is asked for an image that
    // came in answer to it.
    one->tell();
    ASSERT_TRUE(rq->wait_output("type its tag (t 1 TAG)")) << rq->output();
    rq->write("NOPE\n");
    ASSERT_TRUE(rq->wait_output("NOPE is not a tag of the roster")) << rq->output();
    // T2 is the second row, so the typed tag decides the plan and not the order of the roster. The
    // refused tag before it did not end the lane.
    rq->write("T2\n");
    ASSERT_TRUE(rq->wait_output("label this radio T2")) << rq->output();
    confirm(*rq, 1);
    ASSERT_TRUE(rq->wait_output("T2: verified")) << rq->output();
    rq->write("q\n");
    // Leaving with q while T1 is still to do gives status 1, although no radio failed.
    EXPECT_EQ(rq->finish(), 1) << rq->output();
    EXPECT_NE(rq->output().find("1 done, 0 failed, 0 skipped, 1 left"), std::string::npos)
        << rq->output();
}

} // namespace
} // namespace e2e

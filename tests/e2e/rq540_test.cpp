// The companion tool's transfers, run as a dealer's script would run them:
// the built executable against the radio stand-in on a
// pseudo-terminal, its output not a terminal.
#include "e2e/child.h"
#include "e2e/radio_sim.h"
#include "e2e/session.h"

namespace e2e {
namespace {

// rq540 with its standard output and error on one pipe, and its backups
// in a directory of the test's.
class Rq540 : public Child {
  public:
    Rq540(const std::vector<std::string>& args, const fs::path& data_home)
        : Child(argv(args), {.with_stderr = true,
                             .env = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                     "XDG_DATA_HOME=" + data_home.string()}}) {}

  private:
    static std::vector<std::string> argv(const std::vector<std::string>& args) {
        std::vector<std::string> v = {TAVO_E2E_RQ540};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
};

class Rq540Radio : public testing::Test {
  protected:
    Rq540Radio() {
        std::string pattern = fs::temp_directory_path() / "tavo-rq540-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~Rq540Radio() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    int backups() const {
        int n = 0;
        std::error_code ignored;
        for ([[maybe_unused]] const auto& f :
             fs::directory_iterator(root / "data/tavo/backups", ignored))
            ++n;
        return n;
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
    ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
    radio.tell();
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    EXPECT_EQ(radio.finish(), 0) << radio.output();
    // No progress line when the output is not a terminal.
    EXPECT_EQ(rq.output(), "Move CH selector from Ch 1 to Ch 2\n");
    EXPECT_EQ(read_file(got), read_file(sent));
    EXPECT_EQ(backups(), 1);
}

TEST_F(Rq540Radio, AFailedReadSaysWhyAndWritesNoFile) {
    ASSERT_FALSE(root.empty());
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
        RadioSim radio(args);
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        const fs::path got = root / "got.ch";
        Rq540 rq({"read", "--port", radio.device(), "-o", got.string()}, root / "data");
        ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
        radio.tell();
        EXPECT_EQ(rq.finish(), 4) << rq.output();
        EXPECT_NE(rq.output().find(f.said), std::string::npos) << rq.output();
        EXPECT_FALSE(fs::exists(got));
    }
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
    EXPECT_EQ(rq.output(), "");
    const Image want = site7();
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

} // namespace
} // namespace e2e

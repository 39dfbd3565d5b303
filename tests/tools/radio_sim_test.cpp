// The radio stand-in's own judgement: a target it could not write is found
// before the transfer, and pacing it was too late to see is not called the
// program's fault.
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RadioSimJudging : public testing::Test {
  protected:
    RadioSimJudging() {
        std::string pattern = fs::temp_directory_path() / "tavo-sim-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~RadioSimJudging() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

TEST_F(RadioSimJudging, AReceiveTargetThatCannotBeWrittenIsRefusedAtTheStart) {
    ASSERT_FALSE(root.empty());
    fs::create_directory(root / "dir");
    const struct {
        fs::path target;
        std::string reason;
    } cases[] = {
        {root / "missing/got.ch", "No such file or directory"},
        {root / "dir", "not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Without the check it would wait the whole time-out for a program.
        RadioSim sim({"--receive", c.target.string()}, {.with_stderr = true});
        EXPECT_EQ(sim.finish(), 2) << sim.output();
        EXPECT_EQ(sim.output(),
                  "radio-sim: cannot write " + c.target.string() + ": " + c.reason + "\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "dir"), {}), 0) << "nothing left";
}

TEST_F(RadioSimJudging, ARecordThatCannotBeReadForAReplayIsRefusedWithTheReason) {
    ASSERT_FALSE(root.empty());
    const struct {
        fs::path record;
        std::string reason;
    } cases[] = {
        {root / "missing.wire", "No such file or directory"},
        {root, "not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        RadioSim sim({"--replay", c.record.string()}, {.with_stderr = true});
        EXPECT_EQ(sim.finish(), 2) << sim.output();
        EXPECT_NE(sim.output().find("radio-sim: cannot read " + c.record.string() + ": " +
                                    c.reason + "\n"),
                  std::string::npos)
            << sim.output();
    }
}

// Bytes rq540 paces rightly, seen late because the stand-in was held up,
// are not judged; bytes sent all at once while it keeps up are too fast.
TEST_F(RadioSimJudging, PacingIsJudgedOnlyWhenTheStandInWokeUpInTime) {
    ASSERT_FALSE(root.empty());
    const std::string file = write_data_file(root / "SITE7.CH", site7()).string();
    {
        SCOPED_TRACE("held up while rq540 writes");
        RadioSim sim({"--receive", (root / "late.ch").string(), "--raw", "--jitter", "15"});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        Child rq({TAVO_RQ540, "write", "--port", sim.device(), file},
                 {.with_stderr = true,
                  .env = {"PATH=/usr/bin:/bin", "TAVO_BACKUPS=off", "TAVO_LEDGER=off"}});
        // Into the bytes, which leave every 20 ms from a second after the start.
        std::this_thread::sleep_for(1300ms);
        sim.signal(SIGSTOP);
        std::this_thread::sleep_for(200ms);
        sim.signal(SIGCONT);
        EXPECT_EQ(rq.finish(), 0) << rq.output();
        EXPECT_EQ(sim.finish(), 4) << sim.output();
        EXPECT_NE(sim.output().find("PACING NOT JUDGED: "), std::string::npos) << sim.output();
        EXPECT_EQ(sim.output().find("TOO FAST"), std::string::npos) << sim.output();
        EXPECT_NE(sim.output().find("IMAGE RIGHT, PACING NOT JUDGED\n"), std::string::npos);
        EXPECT_EQ(fs::file_size(root / "late.ch"), 70u) << "the image is kept";
    }
    {
        SCOPED_TRACE("all at once");
        RadioSim sim({"--receive", (root / "fast.ch").string(), "--raw", "--jitter", "15"});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        std::this_thread::sleep_for(1100ms); // past the lead-in
        const Image image = site7();
        ASSERT_EQ(::write(fd, image.data(), image.size()), ssize_t(image.size()));
        EXPECT_EQ(sim.finish(), 1) << sim.output();
        ::close(fd);
        EXPECT_NE(sim.output().find("TOO FAST: "), std::string::npos) << sim.output();
        EXPECT_NE(sim.output().find("IMAGE WRONG\n"), std::string::npos) << sim.output();
    }
}

// The image goes back as soon as it is in; a 71st byte the program sends at
// its pacing meanwhile is still an image wrong.
TEST_F(RadioSimJudging, AnExtraByteIsCaughtWhileTheImageGoesBack) {
    ASSERT_FALSE(root.empty());
    RadioSim sim({"--receive", (root / "got.ch").string(), "--raw", "--send-back", "--delay", "0",
                  "--jitter", "15"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(1100ms); // past the lead-in
    const Image image = site7();
    std::vector<uint8_t> sent(image.begin(), image.end());
    sent.push_back(0x5A);
    for (const uint8_t b : sent) {
        ASSERT_EQ(::write(fd, &b, 1), 1);
        std::this_thread::sleep_for(20ms);
    }
    Image back{};
    size_t got = 0;
    for (int tries = 0; got < back.size() && tries < 300; ++tries) {
        const ssize_t n = ::read(fd, back.data() + got, back.size() - got);
        if (n > 0)
            got += size_t(n);
        else
            std::this_thread::sleep_for(10ms);
    }
    ::close(fd);
    EXPECT_EQ(sim.finish(), 1) << sim.output();
    EXPECT_EQ(got, back.size()) << sim.output();
    EXPECT_EQ(back, image) << "the image without the extra byte goes back";
    EXPECT_NE(sim.output().find("EXTRA BYTES: 1 after the image\n"), std::string::npos)
        << sim.output();
    EXPECT_NE(sim.output().find("IMAGE WRONG\n"), std::string::npos) << sim.output();
}

// A stand-in stopped while it waits to send the image back (the program did
// no read-back) has still written what came.
TEST_F(RadioSimJudging, TheImageIsKeptWhenStoppedWhileItWaitsToGoBack) {
    ASSERT_FALSE(root.empty());
    RadioSim sim({"--receive", (root / "got.ch").string(), "--raw", "--send-back"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(1100ms); // past the lead-in
    const Image image = site7();
    for (const uint8_t b : image) {
        ASSERT_EQ(::write(fd, &b, 1), 1);
        std::this_thread::sleep_for(21ms);
    }
    EXPECT_TRUE(sim.wait_output("will send it back when told")) << sim.output();
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.finish(), 128 + SIGTERM) << sim.output();
    ::close(fd);
    ASSERT_TRUE(fs::exists(root / "got.ch")) << sim.output();
    EXPECT_EQ(fs::file_size(root / "got.ch"), 70u);
}

// A stand-in whose standard input never runs dry still ends when told to.
TEST_F(RadioSimJudging, AStopIsHeardThoughItsInputNeverRunsDry) {
    ASSERT_FALSE(root.empty());
    const fs::path plan = write_data_file(root / "plan.ch", site7());
    Child sim({"/bin/sh", "-c", "exec \"$0\" --timeout 10 --send \"$1\" </dev/zero",
               radio_sim_exe(), plan.string()},
              {});
    ASSERT_TRUE(sim.wait_output("will send")) << sim.output();
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.finish(), 128 + SIGTERM) << sim.output();
}

} // namespace
} // namespace test

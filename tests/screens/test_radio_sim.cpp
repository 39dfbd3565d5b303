// The radio stand-in against the real serial port code: the transfers run on
// a pseudo-terminal in real time (a few seconds), the screen stays headless.
#include "screens/transfers/transfers.h"

#include "model/document.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "platform/serial.h"
#include "transfer_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// radio-sim running as a child, its standard output on a pipe.
class Sim {
  public:
    explicit Sim(std::vector<std::string> args) {
        args.insert(args.begin(), TAVO_BINARY_DIR "/radio-sim");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        out_ = pipe_fds[0];
        device_ = read_line();
    }
    ~Sim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    const std::string& device() const { return device_; }

    // Waits for the end (at most 10 s); the exit status, -1 when it did not end.
    int finish() {
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                report_ += read_rest();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10'000);
        }
        return -1;
    }
    const std::string& report() const { return report_; }

  private:
    std::string read_line() {
        std::string line;
        char c = 0;
        while (out_ >= 0) {
            pollfd pfd{out_, POLLIN, 0};
            if (poll(&pfd, 1, 5000) != 1 || read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    std::string read_rest() {
        std::string text;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(out_, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string device_, report_;
};

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class RadioSim : public ::testing::Test {
  protected:
    RadioSim() {
        // The line runs in real time; the screen and keys stay headless.
        platform::set_clock(nullptr);
        start_event_queue();
    }
    ~RadioSim() override {
        stop_event_queue();
        unsetenv("TAVO_COM1");
    }
    Document doc;
    Settings settings;

    void connect(const Sim& sim) {
        ASSERT_EQ(sim.device().rfind("/dev/", 0), 0u) << "radio-sim names its device first";
        setenv("TAVO_COM1", sim.device().c_str(), 1);
    }

    test::HeadlessPlatform pc;
    test::TempDir dir;
};

TEST_F(RadioSim, TakesTheImageWrittenAtTheRightPace) {
    // A busy machine may see a byte up to 15 ms late; bytes sent without
    // pacing still come a millisecond or so apart and are caught.
    Sim sim({"--receive", dir.file("got.ch"), "--timeout", "20", "--jitter", "15"});
    connect(sim);
    pc.screen.key(key::space);
    pc.screen.key(platform::key_for_char('k')); // ends the closing pause
    download(doc, settings);

    EXPECT_EQ(sim.finish(), 0) << sim.report();
    EXPECT_NE(sim.report().find("IMAGE RIGHT"), std::string::npos) << sim.report();
    std::vector<uint8_t> expected = test::bytes(doc.eeprom_data);
    expected.resize(78, 0x00); // channel 1 is VHF: the split is 0.0
    EXPECT_EQ(file_bytes(dir.file("got.ch")), expected);
}

TEST_F(RadioSim, SendsADataFileOnceThePortIsSetUp) {
    std::vector<uint8_t> file = test::bytes(test::sample_image());
    file.resize(78, 0x00);
    std::ofstream(dir.file("radio1.ch"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    Sim sim({"--send", dir.file("radio1.ch"), "--delay", "0.3", "--timeout", "20"});
    connect(sim);
    pc.screen.key(key::space);
    // Should the radio never start, these end the wait for it after some
    // 35,000 looks, well after the 0.3 s it should take.
    for (int i = 0; i < 20; ++i)
        pc.screen.key(platform::key_for_char('x'));
    pc.screen.key(key::esc);
    upload(doc, settings);

    EXPECT_EQ(doc.eeprom_data, test::sample_image());
    EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
    EXPECT_EQ(sim.finish(), 0) << sim.report();
    EXPECT_NE(sim.report().find("SENT 70 BYTES"), std::string::npos) << sim.report();
}

} // namespace

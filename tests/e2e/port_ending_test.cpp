// The port given back as it was found, however a transfer ends, and the
// waits of a transfer that signals interrupt: rq540 and the full screen
// against the radio stand-in, the line set up by hand before they start.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

using namespace std::chrono_literals;

class Rq540 : public Child {
  public:
    explicit Rq540(const std::vector<std::string>& args)
        : Child(argv(args), {.with_stderr = true,
                             .env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TAVO_BACKUPS=off",
                                     "TAVO_LEDGER=off"}}) {}

  private:
    static std::vector<std::string> argv(const std::vector<std::string>& args) {
        std::vector<std::string> v = {TAVO_E2E_RQ540};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    }
};

// What a program may leave behind on a device, as another program sees it.
struct LineState {
    bool opened = false;
    termios settings{};
    bool exclusive = false;
    bool locked = false;
};

LineState look_at(const std::string& device) {
    LineState state;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return state;
    state.opened = ::tcgetattr(fd, &state.settings) == 0;
    int held = 0;
    state.exclusive = ::ioctl(fd, TIOCGEXCL, &held) == 0 && held;
    state.locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return state;
}

// The settings a person reads in a failure message.
std::string described(const termios& t) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "speed %u/%u iflag %o oflag %o cflag %o lflag %o min %u time %u",
                  unsigned(cfgetispeed(&t)), unsigned(cfgetospeed(&t)), unsigned(t.c_iflag),
                  unsigned(t.c_oflag), unsigned(t.c_cflag), unsigned(t.c_lflag),
                  unsigned(t.c_cc[VMIN]), unsigned(t.c_cc[VTIME]));
    std::string all = text;
    for (int i = 0; i < NCCS; ++i)
        all += " " + std::to_string(t.c_cc[i]);
    return all;
}

// A line left as a GPS or a console would have it: 4800 baud, seven data
// bits, even parity, one stop bit, canonical with echo. A pseudo-terminal
// keeps what of that it can hold.
testing::AssertionResult set_foreign_line(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return testing::AssertionFailure() << "cannot open " << device;
    termios t{};
    ::tcgetattr(fd, &t);
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | CSTOPB | PARODD)) | CS7 | PARENB | CREAD;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ECHO | ICANON | ISIG;
    t.c_cc[VMIN] = 1;
    ::tcsetattr(fd, TCSANOW, &t);
    ::close(fd);
    const LineState set = look_at(device);
    if (!set.opened || cfgetospeed(&set.settings) != B4800 || !(set.settings.c_lflag & ECHO))
        return testing::AssertionFailure() << "the line did not take 4800 baud with echo";
    return testing::AssertionSuccess();
}

// The device free and as it was: exclusive use cleared, the lock dropped,
// the settings as before. Polled for a while, as the program ends in its
// own time.
testing::AssertionResult given_back(const std::string& device, const termios& before) {
    LineState now;
    for (int i = 0; i < 300; ++i) {
        now = look_at(device);
        if (now.opened && !now.exclusive && !now.locked &&
            described(now.settings) == described(before))
            return testing::AssertionSuccess();
        std::this_thread::sleep_for(10ms);
    }
    return testing::AssertionFailure()
           << "opened " << now.opened << ", exclusive " << now.exclusive << ", locked "
           << now.locked << "\n  before: " << described(before)
           << "\n  after:  " << described(now.settings);
}

// Afterwards a probe finds the port free, and leaves it as it found it.
void probe_finds_it_free(const std::string& device, const termios& before) {
    Rq540 probe({"probe", "--port", device});
    EXPECT_EQ(probe.finish(), 0) << probe.output();
    EXPECT_NE(probe.output().find("free: yes"), std::string::npos) << probe.output();
    EXPECT_TRUE(given_back(device, before)) << "after the probe";
}

struct Ending {
    const char* how;
    int signal; // 0: the transfer runs to its end
};
constexpr Ending endings[] = {
    {"normal end", 0},  {"SIGINT", SIGINT},   {"SIGTERM", SIGTERM},
    {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"SIGABRT, as a failed assertion", SIGABRT},
};

class PortEnding : public testing::Test {
  protected:
    PortEnding() {
        std::string pattern = fs::temp_directory_path() / "tavo-ending-XXXXXX";
        if (::mkdtemp(pattern.data())) root = pattern;
        file = write_data_file(root / "SITE7.CH", site7()).string();
    }
    ~PortEnding() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::string file;
};

TEST_F(PortEnding, Rq540ReadGivesThePortBackHoweverItEnds) {
    ASSERT_FALSE(root.empty());
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        // A second radio keeps the line up after the first has sent.
        RadioSim radio({"--send", file, "--radios", "2"});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        ASSERT_TRUE(set_foreign_line(radio.device()));
        const termios before = look_at(radio.device()).settings;

        Rq540 rq({"read", "--port", radio.device(), "-o", (root / "got.ch").string(), "--force"});
        ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
        EXPECT_TRUE(look_at(radio.device()).exclusive) << "held while it waits";
        if (e.signal) {
            rq.signal(e.signal);
            EXPECT_EQ(rq.finish(), 128 + e.signal) << rq.output();
        } else {
            radio.tell();
            EXPECT_EQ(rq.finish(), 0) << rq.output();
        }
        EXPECT_TRUE(given_back(radio.device(), before));
        probe_finds_it_free(radio.device(), before);
    }
}

// Ended while the bytes go out.
TEST_F(PortEnding, Rq540WriteEndedBySigtermGivesThePortBack) {
    ASSERT_FALSE(root.empty());
    RadioSim radio({"--receive", (root / "received.ch").string(), "--raw"});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    ASSERT_TRUE(set_foreign_line(radio.device()));
    const termios before = look_at(radio.device()).settings;
    Rq540 rq({"write", "--port", radio.device(), file});
    // The first byte leaves a second after the start, the last 1.4 s later.
    std::this_thread::sleep_for(1500ms);
    rq.signal(SIGTERM);
    EXPECT_EQ(rq.finish(), 128 + SIGTERM) << rq.output();
    EXPECT_TRUE(given_back(radio.device(), before));
    probe_finds_it_free(radio.device(), before);
}

TEST(PortEndingScreen, TavoGivesThePortBackHoweverAnUploadEnds) {
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        Session s;
        ASSERT_TRUE(s.to_main_screen());
        const std::string file = write_data_file(s.root() / "site7.ch", site7()).string();
        RadioSim radio({"--send", file, "--radios", "2", "--link", (s.root() / "com1").string()});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        ASSERT_TRUE(set_foreign_line(radio.device()));
        const termios before = look_at(radio.device()).settings;

        s.keys({"M-r"});
        ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
        s.keys({"u"});
        ASSERT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
        s.keys({"Space"});
        ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
        EXPECT_TRUE(look_at(radio.device()).exclusive) << "held while it waits";
        if (e.signal) {
            const int pid = s.tavo_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid, e.signal), 0);
            EXPECT_EQ(s.exit_status(), 128 + e.signal);
        } else {
            radio.tell();
            ASSERT_TRUE(s.wait_text("100%"));
            // Any key ends the pause after the success face.
            s.keys({"x"});
            ASSERT_TRUE(s.wait_gone("U P L O A D"));
        }
        EXPECT_TRUE(given_back(radio.device(), before));
        probe_finds_it_free(radio.device(), before);
    }
}

// A resize, or a stop and a continue from outside, while the image comes:
// the wait for the next byte goes on, and the image that arrives whole is
// taken.
TEST(PortEndingScreen, AnUploadInterruptedBySignalsTakesTheImage) {
    const struct {
        const char* how;
        std::function<void(int pid)> interrupt;
    } cases[] = {
        {"a storm of resizes",
         [](int pid) {
             for (int i = 0; i < 300; ++i) {
                 ::kill(pid, SIGWINCH);
                 std::this_thread::sleep_for(1ms);
             }
         }},
        {"a stop and a continue",
         [](int pid) {
             std::this_thread::sleep_for(30ms);
             ::kill(pid, SIGSTOP);
             std::this_thread::sleep_for(1500ms);
             ::kill(pid, SIGCONT);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Session s;
        ASSERT_TRUE(s.to_main_screen());
        const std::string file = write_data_file(s.root() / "site7.ch", site7()).string();
        RadioSim radio({"--send", file, "--link", (s.root() / "com1").string()});
        ASSERT_FALSE(radio.device().empty()) << radio.output();
        s.keys({"M-r"});
        ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
        s.keys({"u"});
        ASSERT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
        s.keys({"Space"});
        ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
        const int pid = s.tavo_pid();
        ASSERT_GT(pid, 0);
        radio.tell();
        c.interrupt(pid);
        // A broken read ends before the bar is full.
        EXPECT_TRUE(s.wait_text("100%"));
        EXPECT_EQ(radio.finish(), 0) << radio.output();
        EXPECT_NE(radio.output().find("the program took them all"), std::string::npos)
            << radio.output();
    }
}

// The controlling terminal is refused by name, whichever name it is given
// by, before anything on it changes.
TEST(PortEndingScreen, Rq540RefusesTheUsersOwnTerminal) {
    Launch launch;
    launch.shell = true;
    Session s(launch);
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return !rows[0].empty(); }, "the prompt"));
    const std::string rq540 = TAVO_E2E_RQ540;
    s.type("before=$(stty -g); " + rq540 + " probe --port /dev/tty; echo \"probe $?\"; " + rq540 +
           " read --port \"$(tty)\" -o got.ch; echo \"read $?\"; " +
           "[ \"$before\" = \"$(stty -g)\" ] && echo \"unchanged $((2 + 2))\"");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_text("unchanged 4"));
    EXPECT_TRUE(s.wait_text("free: no: /dev/tty: your own terminal"));
    EXPECT_TRUE(s.wait_text("probe 4"));
    EXPECT_TRUE(s.wait_until(
        [](const auto& rows) {
            for (const std::string& row : rows)
                if (row.starts_with("rq540 read: PROBLEM WITH COM PORT: /dev/pts/") &&
                    row.ends_with(": your own terminal"))
                    return true;
            return false;
        },
        "the read refused"));
    EXPECT_TRUE(s.wait_text("read 4"));
    EXPECT_FALSE(fs::exists(s.dir() / "got.ch"));
}

// A --wait longer than the clock can count waits on, as no --wait does.
TEST_F(PortEnding, AWaitBeyondTheClockWaitsWithoutLimit) {
    ASSERT_FALSE(root.empty());
    RadioSim radio({"--send", file});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    Rq540 rq(
        {"read", "--port", radio.device(), "-o", (root / "got.ch").string(), "--wait", "1e300"});
    ASSERT_TRUE(rq.wait_output("Move CH selector from Ch 1 to Ch 2\n")) << rq.output();
    std::this_thread::sleep_for(1500ms);
    radio.tell();
    EXPECT_EQ(rq.finish(), 0) << rq.output();
    EXPECT_TRUE(fs::exists(root / "got.ch"));
}

} // namespace
} // namespace e2e

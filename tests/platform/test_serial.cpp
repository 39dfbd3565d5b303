#include "platform/serial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int com1 = 0;

// A pseudo-terminal pair: the program uses the slave as COM1, the test plays
// the radio on the master.
class PtySerial : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave_path = ptsname(master);
    }
    void TearDown() override {
        platform::serial().close(com1);
        if (master >= 0) close(master);
    }
    void radio_writes(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::vector<unsigned char> radio_reads(size_t count) {
        std::vector<unsigned char> got;
        while (got.size() < count) {
            pollfd pfd{master, POLLIN, 0};
            if (poll(&pfd, 1, 5000) != 1) break;
            unsigned char buffer[512];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    int master = -1;
    std::string slave_path;
};

TEST_F(PtySerial, InitSetsTheCloningLineAndSeesDsr) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    const uint16_t word = port.init(com1, 0xE7).word;
    EXPECT_EQ(word & platform::line_timeout, 0);
    EXPECT_NE(word & platform::modem_dsr, 0) << "a pty has no modem lines: DSR counts as present";

    const int fd = open(slave_path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PtySerial, EveryByteValuePassesBothWays) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    EXPECT_EQ(port.status(com1) & platform::line_data_ready, 0);

    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = static_cast<unsigned char>(i);
    radio_writes(all);
    port.wait_data(com1, 5'000'000);
    EXPECT_NE(port.status(com1) & platform::line_data_ready, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(port.receive(com1), i) << "byte " << i;
    EXPECT_EQ(port.status(com1) & platform::line_data_ready, 0);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(port.send(com1, uint8_t(i)) & platform::line_timeout, 0) << "byte " << i;
    EXPECT_EQ(radio_reads(256), all);
}

TEST_F(PtySerial, ReceiveTimesOutWhenNothingArrives) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    EXPECT_EQ(port.receive(com1), platform::line_timeout);
}

volatile sig_atomic_t interruptions = 0;

// A signal in the wait for a byte (a resize, a continue after a stop) is no
// time-out: the wait goes on, and the byte that comes within the second is
// taken.
TEST_F(PtySerial, ReceiveWaitsOnThroughASignal) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    struct sigaction counting {
    }, previous{};
    counting.sa_handler = [](int) { interruptions = interruptions + 1; };
    sigemptyset(&counting.sa_mask);
    counting.sa_flags = 0; // the wait returns with EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &counting, &previous), 0);
    interruptions = 0;
    const pid_t radio = fork();
    ASSERT_GE(radio, 0);
    if (radio == 0) {
        const pid_t program = getppid();
        usleep(100'000);
        kill(program, SIGUSR1);
        usleep(200'000);
        const unsigned char byte = 0x5A;
        _exit(write(master, &byte, 1) == 1 ? 0 : 1);
    }
    const uint16_t word = port.receive(com1);
    int status = 0;
    waitpid(radio, &status, 0);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(interruptions, 1) << "the signal came during the wait";
    EXPECT_EQ(word, 0x5A);
}

TEST_F(PtySerial, ReceiveGivesUpAtOnceWhenTheFarEndHasGone) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    close(master); // the lead is pulled out
    master = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.receive(com1), platform::line_timeout);
    // Not the one-second wait for a byte that might still come.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Something that is no serial port is refused with its reason, and the port
// stays closed.
TEST(Serial, PortThatCannotBeUsedSaysWhy) {
    char dir[] = "/tmp/tavo-serial-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/plain";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
    const struct {
        std::string path;
        std::string said;
    } cases[] = {
        {"/no/such/tty", "/no/such/tty: no such device"},
        {"/dev/null", "/dev/null: not a serial device"},
        {dir, std::string(dir) + ": not a serial device"},
        {file, file + ": not a serial device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const platform::PortResult opened = platform::serial().open(1, c.path);
        EXPECT_EQ(opened.word, platform::line_timeout);
        EXPECT_EQ(platform::describe(opened.reason), c.said);
        EXPECT_EQ(platform::serial().init(1, 0xE7).word, platform::line_timeout) << "not open";
    }
    unlink(file.c_str());
    rmdir(dir);
}

// However another program holds the device (a lock, or TIOCEXCL without
// one), the port is refused at once as in use, and the holder keeps its
// hold. Both ports on one device are two programs as far as the lock goes.
TEST_F(PtySerial, ADeviceHeldElsewhereIsInUse) {
    auto& port = platform::serial();
    const auto in_use_at_com2 = [&] {
        const auto start = std::chrono::steady_clock::now();
        const platform::PortResult second = port.open(1, slave_path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(second.word, platform::line_timeout);
        return platform::describe(second.reason) == slave_path + ": in use by another program";
    };

    ASSERT_FALSE(port.open(com1, slave_path).reason);
    EXPECT_TRUE(in_use_at_com2());
    EXPECT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0) << "COM1 still has it";
    port.close(com1);

    const int other = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(in_use_at_com2()) << "a flock";
    flock(other, LOCK_UN);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    EXPECT_TRUE(in_use_at_com2()) << "TIOCEXCL alone";
    int held = 0;
    EXPECT_EQ(ioctl(other, TIOCGEXCL, &held), 0);
    EXPECT_EQ(held, 1) << "a refused open leaves the other program's mark alone";
    ioctl(other, TIOCNXCL);
    close(other);
}

// What `run` answers, run in a child process as the unprivileged user nobody;
// nullopt when this process cannot become that user.
std::optional<std::string> as_nobody(const std::function<std::string()>& run) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) return std::nullopt;
    int answer[2];
    if (pipe(answer) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        if (setgroups(0, nullptr) != 0 ||
            setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) ||
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
            _exit(1);
        const std::string said = run();
        const bool written = write(answer[1], said.data(), said.size()) == ssize_t(said.size());
        _exit(written ? 0 : 1);
    }
    close(answer[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(n));
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return said;
}

// An unprivileged user is told what keeps them out: the device's group, or
// the program that holds it; and after a transfer they open it as before.
TEST_F(PtySerial, AnUnprivilegedUserIsToldWhyAndGetsTheDeviceAfterATransfer) {
    const group* dialout = getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "no dialout group on this system";
    const auto open_as_nobody = [&] {
        // COM2: the child's copy of COM1 is the parent's descriptor.
        return as_nobody([&] {
            const platform::PortResult opened = platform::serial().open(1, slave_path);
            platform::serial().close(1);
            return opened.reason ? platform::describe(opened.reason) : "opened";
        });
    };
    ASSERT_EQ(chown(slave_path.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(slave_path.c_str(), 0660), 0);
    const auto refused = open_as_nobody();
    if (!refused) GTEST_SKIP() << "cannot run a process as nobody here";
    EXPECT_EQ(*refused, slave_path + ": permission denied (join the dialout group)");

    ASSERT_EQ(chmod(slave_path.c_str(), 0666), 0);
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    EXPECT_EQ(open_as_nobody(), slave_path + ": in use by another program");
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    port.close(com1);
    EXPECT_EQ(open_as_nobody(), "opened");
}

// Closing lets the device go: no mark of exclusive use is left on the line
// (which the stand-in keeps open), the lock is free, and another port or
// program opens the device at once.
TEST_F(PtySerial, CloseLeavesTheDeviceFree) {
    auto& port = platform::serial();
    ASSERT_FALSE(port.open(com1, slave_path).reason);
    ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
    const int probe = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(probe, 0);
    int held = 0;
    EXPECT_EQ(ioctl(probe, TIOCGEXCL, &held), 0);
    EXPECT_EQ(held, 1) << "TIOCEXCL while open";
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "locked while open";

    port.close(com1);
    EXPECT_EQ(ioctl(probe, TIOCGEXCL, &held), 0);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    flock(probe, LOCK_UN);
    close(probe);
    EXPECT_FALSE(port.open(com1, slave_path).reason) << "the next transfer opens it again";
}

// Both ways a port lets its device go, a close and the signal path, put the
// line back as the port found it: speed, modes and all.
TEST_F(PtySerial, LettingGoPutsTheLineBackAsFound) {
    const auto settings = [&] {
        const int fd = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        tcgetattr(fd, &t);
        close(fd);
        return t;
    };
    const auto same = [](const termios& a, const termios& b) {
        return cfgetospeed(&a) == cfgetospeed(&b) && a.c_iflag == b.c_iflag &&
               a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
               std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
    };
    const struct {
        const char* how;
        std::function<void()> let_go;
    } ways[] = {
        {"close", [] { platform::serial().close(com1); }},
        {"give_back_ports", [] { platform::give_back_ports(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        termios found = settings();
        cfsetispeed(&found, B4800);
        cfsetospeed(&found, B4800);
        found.c_lflag |= ECHO | ICANON;
        found.c_cc[VMIN] = 1;
        const int fd = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &found), 0);
        close(fd);
        found = settings();
        ASSERT_EQ(cfgetospeed(&found), speed_t(B4800));

        auto& port = platform::serial();
        ASSERT_FALSE(port.open(com1, slave_path).reason);
        ASSERT_EQ(port.init(com1, 0xE7).word & platform::line_timeout, 0);
        const termios cloning = settings();
        ASSERT_EQ(cfgetospeed(&cloning), speed_t(B9600)) << "set up for cloning";
        way.let_go();
        EXPECT_TRUE(same(settings(), found));
        const int after = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int held = 1;
        EXPECT_EQ(ioctl(after, TIOCGEXCL, &held), 0);
        EXPECT_EQ(held, 0);
        EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0);
        close(after);
        EXPECT_EQ(port.status(com1), platform::line_timeout) << "the port is closed";
    }
}

// The program's ports are the devices the environment names, the first two
// serial ports without it.
TEST(ComDevice, FromTheEnvironmentOrTheFirstSerialPorts) {
    unsetenv("TAVO_COM1");
    unsetenv("TAVO_COM2");
    EXPECT_EQ(platform::com_device(0), "/dev/ttyS0");
    EXPECT_EQ(platform::com_device(1), "/dev/ttyS1");
    setenv("TAVO_COM2", "/dev/ttyUSB1", 1);
    EXPECT_EQ(platform::com_device(1), "/dev/ttyUSB1");
    setenv("TAVO_COM2", "", 1);
    EXPECT_EQ(platform::com_device(1), "/dev/ttyS1");
    unsetenv("TAVO_COM2");
}

} // namespace

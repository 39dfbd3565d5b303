#include "platform/serial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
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
        setenv("TAVO_COM1", slave_path.c_str(), 1);
    }
    void TearDown() override {
        if (master >= 0) close(master);
        unsetenv("TAVO_COM1");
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
    port.raise_lines(com1);
    const uint16_t word = port.init(com1, 0xE7);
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
    port.raise_lines(com1);
    ASSERT_EQ(port.init(com1, 0xE7) & platform::line_timeout, 0);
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
    ASSERT_EQ(port.init(com1, 0xE7) & platform::line_timeout, 0);
    EXPECT_EQ(port.receive(com1), platform::line_timeout);
}

TEST_F(PtySerial, ReceiveGivesUpAtOnceWhenTheFarEndHasGone) {
    auto& port = platform::serial();
    port.raise_lines(com1);
    ASSERT_EQ(port.init(com1, 0xE7) & platform::line_timeout, 0);
    close(master); // the lead is pulled out
    master = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.receive(com1), platform::line_timeout);
    // Not the one-second wait for a byte that might still come.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(Serial, PortThatCannotBeUsedTimesOut) {
    for (const char* path : {"/no/such/tty", "/dev/null"}) {
        setenv("TAVO_COM2", path, 1);
        EXPECT_EQ(platform::serial().init(1, 0xE7), platform::line_timeout) << path;
    }
    unsetenv("TAVO_COM2");
}

} // namespace

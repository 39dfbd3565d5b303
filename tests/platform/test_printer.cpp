#include "platform/dos.h"

#include "support/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<int> codes;
std::vector<std::string> reasons;
int answer = platform::answer_fail;
const char* make_on_retry = nullptr; // a file the handler creates before it retries

int printer_handler(int drive, int ax, int code, const char* reason) {
    EXPECT_EQ(drive, 0);
    EXPECT_NE(ax & 0x8000, 0) << "a printer is a character device";
    codes.push_back(code);
    reasons.push_back(reason);
    if (make_on_retry) std::ofstream{make_on_retry};
    return answer;
}

class Printer : public ::testing::Test {
  protected:
    void SetUp() override {
        codes.clear();
        reasons.clear();
        answer = platform::answer_fail;
        make_on_retry = nullptr;
        platform::set_device_error_handler(printer_handler);
    }
    void TearDown() override {
        platform::set_device_error_handler(nullptr);
        unsetenv("TAVO_LPT1");
        unsetenv("TAVO_LPT2");
    }
    // Prints one line on `name` in text mode; true when close reported success.
    static bool print(const char* name, const std::string& text = "LINE 1\n") {
        auto f = platform::File::open(name, "w");
        if (!f) return false;
        f->puts(text.c_str());
        return f->close();
    }
    test::TempDir dir;
};

TEST_F(Printer, PortsPrintIntoTheirFilesEmptyingThemFirst) {
    std::ofstream("one.txt") << "an earlier and longer report";
    std::ofstream("two.txt") << "old";
    setenv("TAVO_LPT1", dir.file("one.txt").c_str(), 1);
    setenv("TAVO_LPT2", dir.file("two.txt").c_str(), 1);
    EXPECT_TRUE(print("lpt1"));
    EXPECT_TRUE(print("LPT2", "SECOND\n"));
    EXPECT_EQ(slurp("one.txt"), "LINE 1\r\n");
    EXPECT_EQ(slurp("two.txt"), "SECOND\r\n");
    EXPECT_TRUE(codes.empty());
}

TEST_F(Printer, CommandGetsTheReportWithItsWordsTakenLiterally) {
    // A shell would expand $OUT and end the command at ';'.
    setenv("TAVO_LPT1", "|dd  of=$OUT;x status=none", 1);
    EXPECT_TRUE(print("lpt1", "A\nB\n"));
    EXPECT_EQ(slurp("$OUT;x"), "A\r\nB\r\n");
}

TEST_F(Printer, CommandThatFailsMakesCloseFail) {
    setenv("TAVO_LPT1", "|false", 1);
    EXPECT_FALSE(print("lpt1"));
}

TEST_F(Printer, CommandThatStopsReadingIsAWriteFault) {
    // "head" takes part of a write before it goes away, "true" takes none.
    for (const char* setting : {"|true", "|head -c 1"}) {
        codes.clear();
        reasons.clear();
        setenv("TAVO_LPT1", setting, 1);
        EXPECT_FALSE(print("lpt1", std::string(256 * 1024, 'x'))) << setting;
        ASSERT_FALSE(codes.empty()) << setting;
        EXPECT_EQ(codes[0], platform::dos_write_fault) << setting;
        EXPECT_EQ(reasons[0],
                  std::string(setting + 1, std::strcspn(setting + 1, " ")) + ": stopped reading");
    }
}

// The reason the printer gives when `setting` cannot be opened, with the
// handler's code, asked as the unprivileged user "nobody" when the test runs
// as root (root opens a file of mode 000 all the same).
std::string unopenable_as_user(const std::string& setting) {
    codes.clear();
    reasons.clear();
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
        setenv("TAVO_LPT1", setting.c_str(), 1);
        const bool opened = platform::File::open("lpt1", "w") != nullptr;
        const std::string got =
            opened || codes.empty() ? "opened" : std::to_string(codes[0]) + " " + reasons[0];
        (void)!write(report[1], got.data(), got.size());
        _exit(0);
    }
    close(report[1]);
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, size_t(n));
    close(report[0]);
    waitpid(child, nullptr, 0);
    return got;
}

// Not ready, with the device or command and what it did as the reason.
TEST_F(Printer, UnopenablePrinterIsNotReadyAndSaysWhy) {
    ASSERT_EQ(mkfifo("lp.fifo", 0600), 0);
    std::ofstream("locked.prn");
    ASSERT_EQ(chmod("locked.prn", 0), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0); // the user reaches the file itself
    const std::string fifo = dir.file("lp.fifo"), locked = dir.file("locked.prn");
    const struct {
        std::string setting;
        std::string reason;
    } cases[] = {
        {"/no/such/lp0", "/no/such/lp0: no such device"},
        {fifo, fifo + ": not ready (nobody is reading)"},
        {"|no-such-printer-command -P x",
         "no-such-printer-command: cannot be run (no such file or directory)"},
        {"|" + locked, locked + ": cannot be run (permission denied)"},
        {"/", "/: is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        codes.clear();
        reasons.clear();
        setenv("TAVO_LPT1", c.setting.c_str(), 1);
        EXPECT_FALSE(platform::File::open("lpt1", "w"));
        EXPECT_EQ(codes, std::vector<int>{platform::dos_not_ready});
        EXPECT_EQ(reasons, std::vector<std::string>{c.reason});
    }
    EXPECT_EQ(unopenable_as_user(locked),
              std::to_string(platform::dos_not_ready) + " " + locked + ": permission denied");
}

// A FIFO nobody reads is a printer that does not answer: not ready at once,
// never a hang. With a reader it prints whole, however slowly it is read.
TEST_F(Printer, FifoWithoutAReaderIsNotReadyWithOneAPrintsWhole) {
    ASSERT_EQ(mkfifo("lp.fifo", 0600), 0);
    setenv("TAVO_LPT1", dir.file("lp.fifo").c_str(), 1);
    alarm(10); // a blocking open ends the test here
    EXPECT_FALSE(platform::File::open("lpt1", "w"));
    alarm(0);
    EXPECT_EQ(codes, std::vector<int>{platform::dos_not_ready});

    codes.clear();
    const std::string report(200 * 1024, 'x'); // more than the pipe holds
    const pid_t reader = fork();
    if (reader == 0) {
        const int fd = ::open("lp.fifo", O_RDONLY);
        const int out = ::open("got.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            usleep(1000);
            if (::write(out, buffer, size_t(n)) != n) _exit(1);
        }
        _exit(0);
    }
    // The reader has the FIFO open once a non-blocking writer gets in.
    int probe = -1;
    for (int i = 0; i < 500 && probe < 0; ++i) {
        probe = ::open("lp.fifo", O_WRONLY | O_NONBLOCK);
        if (probe < 0) usleep(10'000);
    }
    ASSERT_GE(probe, 0);
    auto f = platform::File::open("lpt1", "wb");
    ::close(probe);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write(report.data(), 1, report.size()), report.size());
    EXPECT_TRUE(f->close());
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_EQ(slurp("got.txt"), report);
    EXPECT_TRUE(codes.empty());
}

TEST_F(Printer, RetryAfterThePrinterComesBack) {
    setenv("TAVO_LPT1", dir.file("later.txt").c_str(), 1);
    answer = platform::answer_retry;
    make_on_retry = "later.txt";
    EXPECT_TRUE(print("lpt1"));
    EXPECT_EQ(codes, std::vector<int>{platform::dos_not_ready});
    EXPECT_EQ(slurp("later.txt"), "LINE 1\r\n");
}

TEST_F(Printer, FullDeviceIsOutOfPaper) {
    setenv("TAVO_LPT1", "/dev/full", 1);
    EXPECT_FALSE(print("lpt1"));
    EXPECT_EQ(codes, std::vector<int>{platform::dos_out_of_paper});
    EXPECT_EQ(reasons, std::vector<std::string>{"/dev/full: no space left on device"});
}

} // namespace

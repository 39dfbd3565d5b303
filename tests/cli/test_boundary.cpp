// What reaches rq540 from outside: empty option values, inputs that are no
// file, and bytes that must never reach the terminal as controls.
#include "cli_test.h"
#include "platform/dos.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test::channel;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string csv_of_one = "Location,Frequency\n1,146.52\n";

class Boundary : public test::CliTest {
  protected:
    Boundary() { alarm(20); } // an input that blocks ends the test here
    ~Boundary() override { alarm(0); }

    // Runs import-csv with standard input reading `fd`.
    test::Result import_from(int fd, const std::string& name) {
        const int saved = dup(STDIN_FILENO);
        dup2(fd, STDIN_FILENO);
        const test::Result r = run({"import-csv", name, "new.ch", "--band", "vhf"});
        dup2(saved, STDIN_FILENO);
        close(saved);
        return r;
    }
};

// A script's unset variable must not fall back to the default port or a
// default file.
TEST_F(Boundary, EmptyOptionValuesAreUsageErrors) {
    make_file("plan.ch", {0, 0.0, {channel(146.52, 146.52)}});
    test::spit("in.csv", csv_of_one);
    const std::vector<std::vector<std::string>> lines = {
        {"write", "--port", "", "plan.ch"},
        {"write", "--port=", "plan.ch"},
        {"read", "--port", "", "-o", "got.ch"},
        {"read", "--port", "/dev/x", "-o", "", "--force"},
        {"read", "--port", "/dev/x", "-o", "got.ch", "--wait="},
        {"import-csv", "in.csv", "new.ch", "--band", ""},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        const test::Result r = run(args);
        EXPECT_EQ(r.status, exit_usage);
        EXPECT_THAT(r.err, HasSubstr(" is empty\n"));
    }
    EXPECT_EQ(no_radio.opened_device(), "");
    EXPECT_FALSE(fs::exists("got.ch"));
    EXPECT_FALSE(fs::exists("new.ch"));
}

TEST_F(Boundary, ACsvThatIsNoFileOrPipeOrTooLargeIsRefusedUnread) {
    fs::create_directory("dir.csv");
    ASSERT_EQ(mkfifo("nobody-writes.csv", 0600), 0);
    test::spit("big.csv", csv_of_one + std::string(64 * 1024, '#'));
    const struct {
        std::string csv;
        const char* message;
    } cases[] = {
        {"dir.csv", "dir.csv is neither a file nor a pipe; nothing written"},
        {"/dev/zero", "/dev/zero is neither a file nor a pipe; nothing written"},
        {"/dev/null", "/dev/null is neither a file nor a pipe; nothing written"},
        {"big.csv", "big.csv is larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        const test::Result r = run({"import-csv", c.csv, "new.ch", "--band", "vhf"});
        EXPECT_EQ(r.status, exit_file);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists("new.ch"));
    }
    // A FIFO nobody writes to is an empty CSV, at once.
    const test::Result r = run({"import-csv", "nobody-writes.csv", "new.ch", "--band", "vhf"});
    EXPECT_EQ(r.status, exit_faults);
    EXPECT_THAT(r.err, HasSubstr("there is no header line"));
}

TEST_F(Boundary, StandardInputAndPipesAreReadWithTheSameBound) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], csv_of_one.data(), csv_of_one.size()), ssize_t(csv_of_one.size()));
    close(pipe_fds[1]);
    test::Result r = import_from(pipe_fds[0], "-");
    close(pipe_fds[0]);
    EXPECT_EQ(r.status, exit_ok) << r.err;
    EXPECT_TRUE(fs::exists("new.ch"));
    fs::remove("new.ch");

    // As a shell's <(...) names it.
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], csv_of_one.data(), csv_of_one.size()), ssize_t(csv_of_one.size()));
    close(pipe_fds[1]);
    r = run({"import-csv", "/dev/fd/" + std::to_string(pipe_fds[0]), "new.ch", "--band", "vhf"});
    close(pipe_fds[0]);
    EXPECT_EQ(r.status, exit_ok) << r.err;
    EXPECT_TRUE(fs::exists("new.ch"));
    fs::remove("new.ch");

    // A writer that never stops is cut at the bound; only the bound is held.
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(pipe_fds[0]);
        const std::string lines(4096, '#');
        while (write(pipe_fds[1], lines.data(), lines.size()) > 0) {
        }
        _exit(0);
    }
    close(pipe_fds[1]);
    r = import_from(pipe_fds[0], "-");
    close(pipe_fds[0]);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.status, exit_file);
    EXPECT_THAT(r.err, HasSubstr("standard input is larger than 64 KiB"));
    EXPECT_FALSE(fs::exists("new.ch"));

    // A terminal or another device as standard input is refused unread.
    const int null_fd = open("/dev/null", O_RDONLY);
    r = import_from(null_fd, "-");
    close(null_fd);
    EXPECT_EQ(r.status, exit_file);
    EXPECT_THAT(r.err, HasSubstr("standard input is neither a file nor a pipe"));
}

TEST_F(Boundary, AFifoOrADeviceAsADataFileIsNotAFile) {
    ASSERT_EQ(mkfifo("plan.ch", 0600), 0);
    for (const char* command : {"show", "check", "export-csv"}) {
        for (const char* path : {"plan.ch", "/dev/zero"}) {
            SCOPED_TRACE(std::string(command) + " " + path);
            const test::Result r = run({command, path});
            EXPECT_EQ(r.status, exit_file);
            EXPECT_THAT(r.err, HasSubstr(std::string(path) + " is not a file"));
        }
    }
}

// A data file that is there but cannot be read says why, as the system told it.
TEST_F(Boundary, ADataFileThatCannotBeReadSaysWhy) {
    make_file("plan.ch", {0, 0.0, {channel(146.52, 146.52)}});
    const struct {
        int error;
        const char* said;
    } reasons[] = {{EACCES, "Permission denied"}, {EIO, "Input/output error"}};
    for (const auto& reason : reasons) {
        for (const char* command : {"show", "check", "export-csv"}) {
            SCOPED_TRACE(std::string(command) + " " + reason.said);
            platform::inject_failure(platform::FileOp::open, reason.error, 1, "plan.ch");
            const test::Result r = run({command, "plan.ch"});
            platform::clear_injected_failures();
            EXPECT_EQ(r.status, exit_file);
            EXPECT_EQ(r.err, std::string("rq540 ") + command +
                                 ": plan.ch cannot be read: " + reason.said + "\n");
        }
    }
}

// Control bytes in a file name, a path and a CSV cell are shown as escapes;
// no byte of them reaches the output raw.
TEST_F(Boundary, ControlBytesFromOutsideNeverReachTheOutput) {
    const std::string evil = "a\x1b]0;X\x07\x1b[2J\x9b"
                             "31m";
    const std::string shown = "a\\x1b]0;X\\x07\\x1b[2J\\x9b31m";
    make_file(evil + ".ch", {0, 0.0, {channel(146.52, 146.52)}});
    test::spit("cell.csv", "Location,Frequency,Tone,rToneFreq\n1,146.52,Tone," + evil + "\n");
    test::spit(evil + ".csv", csv_of_one);
    const std::vector<std::vector<std::string>> lines = {
        {"check", evil + ".ch"},
        {"show", evil + ".ch"},
        {"check", "dir/" + evil + "/missing.ch"},
        {"import-csv", "cell.csv", "new.ch", "--band", "vhf"},
        {"import-csv", evil + ".csv", evil + ".ch"},
        {"read", "--port", "/dev/x", "-o", evil + ".ch"},
        {evil},
        {"show", "--" + evil},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(testing::PrintToString(args));
        const test::Result r = run(args);
        const std::string both = r.out + r.err;
        EXPECT_THAT(both, HasSubstr(shown));
        for (const char raw : {'\x1b', '\x07', '\x9b'})
            EXPECT_EQ(both.find(raw), std::string::npos) << int(raw);
    }
}

} // namespace

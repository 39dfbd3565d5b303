/*
 * Exercises the file, device error, clock and directory functions that stand in for those of DOS.
 * File tests work in a test::TempDir, which is also the current directory, so plain names land
 * there; spit and slurp bypass platform::File to show the real bytes on disk. The device error
 * tests inject a failure for one kind of operation, run it, and look at what the handler was told.
 * Handler and injected failures are global state, which the fixture sets up before each test and
 * clears after it.
 */
#include "platform/dos.h"

#include "support/headless.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Opened as binary so that carriage returns stay visible. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the bytes are on disk
    // before the caller goes on. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(File, TextModeWritesNewlinesAsCrLf) {
    test::TempDir dir;
    auto f = platform::File::open("T.TXT", "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->puts("a\nb\r"), 0);
    // Return values count characters as the program wrote them, the newline as one, so "5, 123\n"
    // is 7. tell counts bytes in the file: 5 after puts, 13 after printf and 17 after the two
    // newlines. A lone CR is left alone.
    EXPECT_EQ(f->printf("%d, %ld\n", 5, 123L), 7);
    EXPECT_EQ(f->write("\n\n", 1, 2), 2u);
    EXPECT_EQ(f->tell(), 17);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(slurp("T.TXT"), "a\r\nb\r5, 123\r\n\r\n\r\n");
}

// A bare LF ends a line as well, and a CR not followed by LF stays in the text. "one" with its CR
// LF takes 5 bytes, so tell gives 5 although gets returned 4 characters, and seeking to that value
// leads back to the second line.
TEST(File, TextModeReadsCrLfAsNewlineAndCountsFileBytes) {
    test::TempDir dir;
    spit("T.TXT", "one\r\ntwo\rx\nthree");
    auto f = platform::File::open("T.TXT", "r");
    ASSERT_TRUE(f);
    char line[32];
    ASSERT_TRUE(f->gets(line, sizeof line));
    EXPECT_STREQ(line, "one\n");
    const long second = f->tell();
    EXPECT_EQ(second, 5);
    ASSERT_TRUE(f->gets(line, sizeof line));
    EXPECT_STREQ(line, "two\rx\n");
    ASSERT_TRUE(f->gets(line, sizeof line));
    EXPECT_STREQ(line, "three");
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(f->gets(line, sizeof line), nullptr);

    ASSERT_EQ(f->seek(second, SEEK_SET), 0);
    EXPECT_FALSE(f->eof());
    // A size of 4 leaves room for three characters and the closing NUL.
    ASSERT_TRUE(f->gets(line, 4));
    EXPECT_STREQ(line, "two");
}

TEST(File, CrLfSplitAcrossReadsIsStillOneNewline) {
    test::TempDir dir;
    // The lengths put the CR LF at the edges of 4096-byte blocks: after 4095 or 8191 letters the
    // CR is the last byte of a block and the LF the first of the next, and after 4096 the pair
    // opens a block.
    for (size_t before : {4095u, 4096u, 8191u}) {
        spit("T.TXT", std::string(before, 'x') + "\r\nend");
        auto f = platform::File::open("T.TXT", "r");
        ASSERT_TRUE(f);
        std::string got(before + 10, '\0');
        got.resize(f->read(got.data(), 1, got.size()));
        EXPECT_EQ(got, std::string(before, 'x') + "\nend") << before;
        // The CR, dropped from the text, still counts: CR LF and "end" add 5 bytes to the letters.
        EXPECT_EQ(f->tell(), long(before + 5));
    }
}

TEST(File, BinaryModeMovesEveryByteAndRecordsWhole) {
    test::TempDir dir;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    auto out = platform::File::open("B.BIN", "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->write(all.data(), 64, 4), 4u);
    EXPECT_TRUE(out->close());
    EXPECT_EQ(slurp("B.BIN"), all);

    auto in = platform::File::open("B.BIN", "rb");
    ASSERT_TRUE(in);
    std::vector<char> record(200);
    EXPECT_EQ(in->read(record.data(), 100, 2), 2u);
    EXPECT_EQ(std::string(record.data(), 200), all.substr(0, 200));
    EXPECT_FALSE(in->eof());
    // The count covers whole records only, yet the 56 bytes that were left are in the buffer, as
    // the last check shows.
    EXPECT_EQ(in->read(record.data(), 100, 1), 0u); // 56 bytes left: no whole record
    EXPECT_TRUE(in->eof());
    EXPECT_EQ(std::string(record.data(), 56), all.substr(200));
}

// Reading exactly the 78 bytes of the file does not set the end mark; the next read, which gets
// nothing, does.
TEST(File, EndIsMetOnlyByTheReadThatGoesPastIt) {
    test::TempDir dir;
    spit("D.CH", std::string(78, 'd'));
    auto f = platform::File::open("D.CH", "rb");
    ASSERT_TRUE(f);
    char data[78];
    EXPECT_EQ(f->read(data, 78, 1), 1u);
    EXPECT_FALSE(f->eof());
    EXPECT_EQ(f->read(data, 1, 1), 0u);
    EXPECT_TRUE(f->eof());
}

TEST(File, UpdateModeWritesWhereTheReaderIs) {
    test::TempDir dir;
    spit("U.BIN", "abcdef");
    auto f = platform::File::open("U.BIN", "r+b");
    ASSERT_TRUE(f);
    char two[2];
    ASSERT_EQ(f->read(two, 1, 2), 2u);
    // C's stdio asks for a positioning call between reading and writing the same stream. File has
    // to work without one: the write lands at offset 2, and the next read goes on at offset 4.
    EXPECT_EQ(f->write("XY", 1, 2), 2u);
    EXPECT_EQ(f->tell(), 4);
    ASSERT_EQ(f->read(two, 1, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "ef");
    EXPECT_TRUE(f->close());
    EXPECT_EQ(slurp("U.BIN"), "abXYef");
}

TEST(File, CloseReportsDataThatNeverReachedTheFile) {
    // Linux's /dev/full accepts an open but fails writes for lack of space. The buffered byte
    // meets that error only when close flushes it, so a caller has to check the result of close.
    auto f = platform::File::open("/dev/full", "wb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write("x", 1, 1), 1u); // buffered
    EXPECT_FALSE(f->close());
}

TEST(File, OpenFailsForMissingFilesDirectoriesAndBadModes) {
    test::TempDir dir;
    EXPECT_FALSE(platform::File::open("MISSING.CH", "rb"));
    EXPECT_FALSE(platform::File::open(".", "r"));
    EXPECT_FALSE(platform::File::open("X.CH", "q"));
}

// A FIFO without a writer, a device without end and a directory under a
// file's name are refused at once for reading, the FIFO without blocking.
TEST(File, ReadingTakesOnlyRegularFilesAndNeverBlocks) {
    test::TempDir dir;
    // Opening a FIFO for reading normally waits until a writer appears, and none does here.
    ASSERT_EQ(mkfifo("PIPE.CH", 0600), 0);
    spit("REAL.CH", "data");
    alarm(10); // a blocking open ends the test here
    struct Case {
        const char* name;
        const char* mode;
        int err;
    };
    for (const Case& c : {Case{"PIPE.CH", "rb", EINVAL}, Case{"PIPE.CH", "r", EINVAL},
                          Case{"PIPE.CH", "r+", EINVAL}, Case{"/dev/zero", "rb", EINVAL},
                          Case{".", "rb", EISDIR}}) {
        // Cleared on each round, so that the error code of the round before cannot satisfy the
        // check.
        errno = 0;
        EXPECT_FALSE(platform::File::open(c.name, c.mode)) << c.name << " " << c.mode;
        EXPECT_EQ(errno, c.err) << c.name << " " << c.mode;
    }
    alarm(0);
    auto f = platform::File::open("REAL.CH", "rb");
    ASSERT_TRUE(f);
    char got[5] = {};
    EXPECT_EQ(f->read(got, 1, 4), 4u);
    EXPECT_STREQ(got, "data");
}

TEST(File, ExclusiveCreateRefusesAnyExistingNameAndLinks) {
    test::TempDir dir;
    spit("THERE.CH", "old");
    ASSERT_EQ(symlink("THERE.CH", "LINK.CH"), 0);
    ASSERT_EQ(symlink("NOWHERE.CH", "DANGLING.CH"), 0);
    // An existing file, a link to it and a link to nothing all count as taken. Following the
    // dangling link would have created NOWHERE.CH, which is checked below.
    for (const char* name : {"THERE.CH", "LINK.CH", "DANGLING.CH"})
        EXPECT_FALSE(platform::File::open(name, "wbx")) << name;
    EXPECT_EQ(slurp("THERE.CH"), "old");
    EXPECT_FALSE(std::ifstream("NOWHERE.CH"));
    auto f = platform::File::open("NEW.CH", "wbx");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write("new", 1, 3), 3u);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(slurp("NEW.CH"), "new");
}

// --- device errors ------------------------------------------------------------

struct HandlerCall {
    int drive, ax, code;
};
// Global because the handler is a plain function with no context argument. The vector and the
// answer outlive a test, so SetUp resets both.
std::vector<HandlerCall> calls;
int answer = platform::answer_fail;

int record_handler(int drive, int ax, int code, const char*) {
    calls.push_back({drive, ax, code});
    return answer;
}

// The directory member exists before SetUp runs, so OLD.CH is created inside it.
class DeviceError : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        answer = platform::answer_fail;
        platform::set_device_error_handler(record_handler);
        spit("OLD.CH", "old");
    }
    void TearDown() override {
        platform::set_device_error_handler(nullptr);
        platform::clear_injected_failures();
    }
    test::TempDir dir;
};

// Runs one operation of the kind; true when it succeeded.
bool run(platform::FileOp op) {
    using platform::FileOp;
    switch (op) {
    case FileOp::open:
        return bool(platform::File::open("NEW.CH", "wb"));
    case FileOp::read: {
        auto f = platform::File::open("OLD.CH", "rb");
        char c[3];
        return f && f->read(c, 3, 1) == 1;
    }
    // Write and close share one sequence; the kind of the injected failure decides which step goes
    // wrong.
    case FileOp::write:
    case FileOp::close: {
        auto f = platform::File::open("NEW.CH", "wb");
        return f && f->write("new", 3, 1) == 1 && f->close();
    }
    case FileOp::rename:
        return platform::replace_file("OLD.CH", "NEW.CH");
    case FileOp::remove:
        return platform::remove_file("OLD.CH");
    }
    return false;
}

TEST_F(DeviceError, FailureIsOfferedWithItsDosCodeThenFails) {
    using platform::FileOp;
    struct Case {
        FileOp op;
        int err;
        int code;
    };
    // The DOS code depends on the operation as well as on errno: EIO is a read fault, a write
    // fault or a general failure, while EROFS means write protected for both open and remove.
    const Case cases[] = {
        {FileOp::open, EROFS, platform::dos_write_protected},
        {FileOp::open, ENOMEDIUM, platform::dos_not_ready},
        {FileOp::open, ENXIO, platform::dos_not_ready},
        {FileOp::read, EIO, platform::dos_read_fault},
        {FileOp::write, EIO, platform::dos_write_fault},
        {FileOp::close, EIO, platform::dos_write_fault},
        {FileOp::write, ENODEV, platform::dos_not_ready},
        {FileOp::rename, EIO, platform::dos_general_failure},
        {FileOp::remove, EROFS, platform::dos_write_protected},
    };
    for (const auto& c : cases) {
        calls.clear();
        platform::inject_failure(c.op, c.err);
        EXPECT_FALSE(run(c.op)) << int(c.op) << " " << c.err;
        // Exactly one call, since the answer "fail" ends the operation without another try.
        ASSERT_EQ(calls.size(), 1u) << int(c.op) << " " << c.err;
        EXPECT_EQ(calls[0].drive, 0);
        EXPECT_EQ(calls[0].code, c.code) << int(c.op) << " " << c.err;
        // In the DOS convention for critical errors, a clear top bit marks a disk error.
        EXPECT_EQ(calls[0].ax & 0x8000, 0);
        EXPECT_TRUE(run(c.op)) << "the failure was used up";
        // A rename or remove that succeeded has taken OLD.CH away, and the next case may need it.
        spit("OLD.CH", "old");
    }
}

TEST_F(DeviceError, OtherErrorsFailWithoutTheHandler) {
    using platform::FileOp;
    // These are ordinary results of a file operation, not trouble with a device, so the handler
    // must not be asked.
    for (int err : {ENOENT, EACCES, ENOSPC}) {
        platform::inject_failure(FileOp::write, err);
        EXPECT_FALSE(run(FileOp::write)) << err;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(DeviceError, RetryRepeatsTheOperation) {
    answer = platform::answer_retry;
    // Two failures are queued. The handler answers retry to both, and the third attempt succeeds,
    // with the data in the file just once.
    platform::inject_failure(platform::FileOp::write, EIO, 2);
    EXPECT_TRUE(run(platform::FileOp::write));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(slurp("NEW.CH"), "new");
}

TEST_F(DeviceError, FailuresAreAimedByName) {
    platform::inject_failure(platform::FileOp::open, ENXIO, 1, "B.CH");
    // Opening another name neither fails nor uses up the failure, which is still waiting for B.CH.
    EXPECT_TRUE(platform::File::open("A.CH", "wb"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(platform::File::open("B.CH", "wb"));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DeviceError, WithoutAHandlerTheOperationSimplyFails) {
    platform::set_device_error_handler(nullptr);
    platform::inject_failure(platform::FileOp::open, ENXIO);
    EXPECT_FALSE(platform::File::open("A.CH", "wb"));
}

// --- process clock --------------------------------------------------------------

TEST(ProcessClock, CountsHundredthsAcrossMidnight) {
    test::HeadlessPlatform pc;
    // Starts 50 ms before midnight. After 30 ms the clock reads 3; after 70 more, now past
    // midnight, it reads 10 for the 100 ms in total. An hour adds 360,000 hundredths.
    pc.clock.set_time_of_day_ms(86'400'000 - 50);
    platform::reset_process_clock();
    EXPECT_EQ(platform::process_clock(), 0);
    pc.clock.advance_ms(30);
    EXPECT_EQ(platform::process_clock(), 3);
    pc.clock.advance_ms(70);
    EXPECT_EQ(platform::process_clock(), 10);
    pc.clock.advance_ms(3'600'000);
    EXPECT_EQ(platform::process_clock(), 360'010);
}

// --- directories ------------------------------------------------------------------

TEST(Directory, ChangeDirReportsFailureAndCwdIsAbsolute) {
    test::TempDir dir;
    std::string cwd;
    ASSERT_TRUE(platform::get_cwd(cwd));
    EXPECT_EQ(cwd, dir.path());
    // Returns -1 on failure and 0 on success, unlike get_cwd, which returns true on success.
    EXPECT_EQ(platform::change_dir("no-such-dir"), -1);
    EXPECT_EQ(platform::change_dir("/"), 0);
    ASSERT_TRUE(platform::get_cwd(cwd));
    EXPECT_EQ(cwd, "/");
}

} // namespace

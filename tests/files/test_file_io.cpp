/*
 * Checks that reading and writing a data file report the step that stopped, the errno and the
 * words for it. The tests run tables of cases in a temporary working directory, where real
 * obstacles such as a directory or a FIFO stand beside failures injected into the platform layer.
 * Each case sets up its failure, makes one call and clears the failure before checking the result.
 */
#include "files/file_io.h"

#include "files/files.h"
#include "platform/dos.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Each way a file from outside can fail to be read, as the answer gives it:
// the step, the errno and the words for a person.
TEST(FileIo, AReadSaysWhyItStopped) {
    test::TempDir temp;
    std::ofstream("plan.ch", std::ios::binary) << std::string(78, 'x');
    fs::create_directory("folder.ch");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so the read has
    // to refuse it without hanging.
    ASSERT_EQ(mkfifo("fifo.ch", 0600), 0);
    const struct {
        const char* what;
        const char* name;
        std::function<void()> before;
        Reading step;
        int error;
        const char* said;
    } cases[] = {
        {"a file", "plan.ch", [] {}, Reading::ok, 0, ""},
        {"nothing", "missing.ch", [] {}, Reading::not_opened, ENOENT, "No such file or directory"},
        {"no permission", "plan.ch",
         [] { platform::inject_failure(platform::FileOp::open, EACCES); }, Reading::not_opened,
         EACCES, "Permission denied"},
        {"a directory", "folder.ch", [] {}, Reading::not_opened, EISDIR, "Is a directory"},
        {"a FIFO", "fifo.ch", [] {}, Reading::not_opened, EINVAL, "Not a regular file"},
        {"a device", "/dev/zero", [] {}, Reading::not_opened, EINVAL, "Not a regular file"},
        {"a failing read", "plan.ch", [] { platform::inject_failure(platform::FileOp::read, EIO); },
         Reading::failed, EIO, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Injected after the files were made and just before the read, so the failure hits the
        // call under test.
        c.before();
        const FileRead read = read_data_bytes(c.name);
        platform::clear_injected_failures();
        EXPECT_EQ(read.result.step, c.step);
        EXPECT_EQ(read.result.error, c.error);
        EXPECT_EQ(describe(read.result), c.said);
        if (c.step == Reading::ok) {
            // The size is that of the file on disc, 78 bytes here; bytes holds what was read of
            // it.
            EXPECT_EQ(read.file.size, 78u);
            EXPECT_EQ(read.file.bytes.size(), data_file_size);
        }
    }
}

// The start only is read, whatever the file's size.
TEST(FileIo, AReadTakesTheStartAndTheWholeSize) {
    test::TempDir temp;
    std::ofstream("big.ch", std::ios::binary) << std::string(5000, 'x');
    const FileRead read = read_file_start("big.ch", 10);
    ASSERT_TRUE(read.result.ok());
    // The two numbers part for a large file: 5000 is reported as the size, while only the 10 bytes
    // asked for are held.
    EXPECT_EQ(read.file.size, 5000u);
    EXPECT_EQ(read.file.bytes.size(), 10u);
}

TEST(FileIo, AWriteSaysWhyItStopped) {
    test::TempDir temp;
    fs::create_directory("folder.ch");
    const std::array<uint8_t, eeprom_size> image{};
    // The order matters: the first case creates new.ch, so the later failures on that name meet an
    // existing file.
    const struct {
        const char* what;
        const char* name;
        std::function<void()> before;
        Written step;
        int error;
        const char* said;
    } cases[] = {
        {"a new file", "new.ch", [] {}, Written::ok, 0, ""},
        {"no such directory", "no-dir/new.ch", [] {}, Written::not_created, ENOENT,
         "No such file or directory"},
        {"no permission", "new.ch",
         [] { platform::inject_failure(platform::FileOp::open, EACCES); }, Written::not_created,
         EACCES, "Permission denied"},
        {"a directory in the way", "folder.ch", [] {}, Written::failed, EISDIR, "Is a directory"},
        {"a full disc", "new.ch", [] { platform::inject_failure(platform::FileOp::write, ENOSPC); },
         Written::failed, ENOSPC, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const WriteResult written = write_data_file(c.name, image, 0.0);
        // An injected failure left over would otherwise stop the next case at the wrong step.
        platform::clear_injected_failures();
        EXPECT_EQ(written.step, c.step);
        EXPECT_EQ(written.error, c.error);
        EXPECT_EQ(describe(written), c.said);
    }
    // Two failed writes to new.ch came after the good one, and it still has its full size. The
    // directory in the way has not been replaced either.
    EXPECT_EQ(fs::file_size("new.ch"), data_file_size);
    EXPECT_TRUE(fs::is_directory("folder.ch"));
}

} // namespace

/*
 * Checks how the colour configuration is read, written and replaced, working on real files in a
 * temporary directory. The file is 62 bytes: a two-byte display type, low byte first, then five
 * bytes for each colour set. The tests compare both the settings in memory and the bytes on disk,
 * since reading a missing or damaged file also writes a new one. Errors are injected through the
 * platform layer and have to be cleared again.
 */
#include "app/config.h"

#include "model/settings.h"
#include "platform/dos.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, so the tests check the size before they take
// slices.
bytes file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const char* name, const bytes& content) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

bytes set_bytes(const signed char* set) {
    return bytes(reinterpret_cast<const uint8_t*>(set), reinterpret_cast<const uint8_t*>(set) + 6);
}

// A set has five bytes in the file and the built-in tables but six in Settings; the sixth is
// expected to be 0.
bytes with_unused(const colour_values& v) {
    bytes b(v.begin(), v.end());
    b.push_back(0);
    return b;
}

// A file every byte of which differs from the built-in tables.
bytes custom_file() {
    // Display type 0, then the values 0x21 to 0x5C, each used once, so that a byte read from the
    // wrong place shows up.
    bytes b{0x00, 0x00};
    for (int i = 0; i < 60; ++i)
        b.push_back(uint8_t(0x21 + i));
    return b;
}

class Config : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends a test early, so an injected failure cannot reach the next
    // test.
    ~Config() override { platform::clear_injected_failures(); }

    // Expects the mono defaults in both places: the settings and a complete new file.
    void expect_mono_and_rewritten() {
        EXPECT_EQ(settings.vdu_type, 1);
        for (int s = 0; s < colour_set_count; ++s)
            EXPECT_EQ(set_bytes(settings.colour_sets()[size_t(s)]), with_unused(mono_sets[s]))
                << "set " << s;
        const bytes file = file_bytes(config_name);
        ASSERT_EQ(file.size(), 62u);
        EXPECT_EQ(bytes(file.begin(), file.begin() + 7),
                  (bytes{0x01, 0x00, 0x00, 0x07, 0x70, 0x70, 0x0F}));
    }

    Settings settings;
    test::TempDir dir;
};

TEST_F(Config, FirstStartGivesMonoAndCreatesTheFile) {
    read_config(settings);
    expect_mono_and_rewritten();
    const bytes file = file_bytes(config_name);
    // Set s starts at 2 + 5 * s, so the fourth set (s = 3) takes bytes 17 to 21.
    EXPECT_EQ(bytes(file.begin() + 17, file.begin() + 22), (bytes{0x01, 0x70, 0x7F, 0x07, 0x0F}))
        << "warning_atr is the fourth set";
    // The twelfth set starts at 2 + 5 * 11 = 57 and ends the file.
    EXPECT_EQ(bytes(file.begin() + 57, file.end()), (bytes{0x01, 0x07, 0x70, 0x07, 0x0F}));
}

TEST_F(Config, ColorDefaultsAreWrittenAndReadBack) {
    settings.vdu_type = 0;
    load_defaults(settings, 0);
    write_config(settings);
    const bytes file = file_bytes(config_name);
    ASSERT_EQ(file.size(), 62u);
    EXPECT_EQ(bytes(file.begin(), file.begin() + 7),
              (bytes{0x00, 0x00, 0x00, 0x71, 0x7F, 0x73, 0x7E}));
    EXPECT_FALSE(std::filesystem::exists(".TAVO.CFG.tmp"));

    // Starting from fresh settings keeps the colours load_defaults left there from passing for
    // ones read back.
    settings = Settings{};
    read_config(settings);
    EXPECT_EQ(settings.vdu_type, 0);
    for (int s = 0; s < colour_set_count; ++s)
        EXPECT_EQ(set_bytes(settings.colour_sets()[size_t(s)]), with_unused(color_sets[s]))
            << "set " << s;
    EXPECT_EQ(file_bytes(config_name), file);
}

// The user's own link to a shared configuration is followed: the shared
// file gets the new colours and the link stays.
TEST_F(Config, TheUsersOwnLinkLeadsToTheFileWritten) {
    std::filesystem::create_directory("shared");
    put_file("shared/TAVO.CFG", custom_file());
    std::filesystem::create_symlink("shared/TAVO.CFG", config_name);
    settings.vdu_type = 0;
    load_defaults(settings, 0);
    ASSERT_TRUE(write_config(settings).ok());
    // A rename onto the link's own name would have put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(config_name));
    const bytes file = file_bytes("shared/TAVO.CFG");
    ASSERT_EQ(file.size(), 62u);
    EXPECT_EQ(bytes(file.begin(), file.begin() + 7),
              (bytes{0x00, 0x00, 0x00, 0x71, 0x7F, 0x73, 0x7E}));
}

TEST_F(Config, AGoodFileIsUsedExactlyAsStoredAndLeftAlone) {
    const bytes stored = custom_file();
    put_file(config_name, stored);
    read_config(settings);
    EXPECT_EQ(settings.vdu_type, 0);
    for (int s = 0; s < colour_set_count; ++s) {
        // For s = 1 this takes bytes 7 to 11, which hold 0x26 to 0x2A.
        bytes expected(stored.begin() + 2 + 5 * s, stored.begin() + 7 + 5 * s);
        expected.push_back(0);
        EXPECT_EQ(set_bytes(settings.colour_sets()[size_t(s)]), expected) << "set " << s;
    }
    EXPECT_EQ(file_bytes(config_name), stored);
}

// Each case spoils a good file in one way: its length or its display type. All must end in the
// mono defaults and a rewritten file.
TEST_F(Config, ADamagedFileGivesReadableColoursAndIsRewritten) {
    bytes short_file = custom_file();
    short_file.resize(40);
    bytes type_two = custom_file();
    type_two[0] = 0x02;
    bytes type_256 = custom_file();
    // The type becomes 0x0100. Its low byte alone would read as a valid 0, so this case fails if
    // the high byte is ignored.
    type_256[1] = 0x01;
    bytes type_minus_one = custom_file();
    // 0xFFFF is -1 as a signed 16-bit number, which a check for an upper limit alone would let
    // pass.
    type_minus_one[0] = type_minus_one[1] = 0xFF;
    const struct {
        const char* name;
        bytes content;
    } cases[] = {{"empty", {}},
                 {"short", short_file},
                 {"display type 2", type_two},
                 {"display type 256", type_256},
                 {"display type -1", type_minus_one}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings = Settings{};
        // Written anew each round, because the round before left a valid mono file here.
        put_file(config_name, c.content);
        EXPECT_EQ(read_config(settings).step, Reading::not_valid);
        expect_mono_and_rewritten();
    }
}

// Whichever step fails, the old file must keep its bytes and no temporary file may remain.
TEST_F(Config, AFailedWriteLeavesTheOldFileWhole) {
    const bytes stored = custom_file();
    const struct {
        const char* name;
        platform::FileOp op;
    } cases[] = {{"write", platform::FileOp::write},
                 {"close", platform::FileOp::close},
                 {"rename", platform::FileOp::rename}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_file(config_name, stored);
        platform::inject_failure(c.op, ENOSPC);
        // Mono differs from the stored file in the display type and the colours, so a write that
        // got through would be seen in the comparison below.
        settings.vdu_type = 1;
        load_defaults(settings, 1);
        const WriteResult written = write_config(settings);
        platform::clear_injected_failures();
        EXPECT_EQ(written.step, Written::failed);
        EXPECT_EQ(describe(written), "No space left on device");
        EXPECT_EQ(file_bytes(config_name), stored);
        EXPECT_FALSE(std::filesystem::exists(".TAVO.CFG.tmp"));
    }
}

TEST_F(Config, AFileThatCannotBeCreatedIsIgnored) {
    platform::inject_failure(platform::FileOp::open, EACCES, 2);
    // The settings must still end up with the mono defaults when no file can be made.
    read_config(settings);
    EXPECT_EQ(settings.vdu_type, 1);
    EXPECT_EQ(set_bytes(settings.main_atr), with_unused(mono_sets[0]));
    EXPECT_FALSE(std::filesystem::exists(config_name));
}

// Why TAVO.CFG was not used, and why it was then not written: a file that
// is no regular file is left alone, the others are replaced.
TEST_F(Config, TheAnswersSayWhy) {
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const struct {
        const char* what;
        const char* place; // what TAVO.CFG is made a link to; none when empty
        int open_error;    // injected into opening the file; 0 for none
        Reading read;
        const char* read_said;
        Written write;
        const char* write_said;
    } cases[] = {
        {"nothing", "", 0, Reading::not_opened, "No such file or directory", Written::ok, ""},
        {"no permission", "", EACCES, Reading::not_opened, "Permission denied", Written::ok, ""},
        {"a directory", "folder", 0, Reading::not_opened, "Is a directory", Written::not_created,
         "Is a directory"},
        {"a FIFO", "fifo", 0, Reading::not_opened, "Not a regular file", Written::not_created,
         "Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself or the file written in the round before, not the folder or the
        // FIFO a link leads to.
        std::filesystem::remove(config_name);
        if (*c.place) std::filesystem::create_symlink(c.place, config_name);
        // No file exists in this case either, so only the injected error tells it from the first
        // one.
        if (c.open_error) platform::inject_failure(platform::FileOp::open, c.open_error, 1);
        const ReadResult read = read_config(settings);
        // Cleared before write_config, so that the error belongs to the reading alone and the
        // write can succeed.
        platform::clear_injected_failures();
        EXPECT_EQ(read.step, c.read);
        EXPECT_EQ(describe(read), c.read_said);
        const WriteResult written = write_config(settings);
        EXPECT_EQ(written.step, c.write);
        EXPECT_EQ(describe(written), c.write_said);
    }
}

} // namespace

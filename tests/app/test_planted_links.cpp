// Another user who can write a directory plants a link at the name a writer
// uses for its temporary file. Every whole-file writer of the program must
// leave the link's target as it was and still write its own file.
#include "app/config.h"
#include "files/backup.h"
#include "files/files.h"
#include "screens/help/help.h"
#include "model/image.h"
#include "model/settings.h"
#include "support/headless.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so the emptiness check below also fails when a writer
// made no file.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const signed char help_atr[6] = {0, 0x70, 0x7F, 0x07, 0x0F, 0};
constexpr std::time_t backup_time = 1'800'000'000;

// Has to match the name save_backup makes from the same time, local time zone included; otherwise
// the link is planted at a name nobody uses and the target checks fail.
std::string backup_stamp() {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&backup_time));
    return stamp;
}

struct Writer {
    const char* what;
    std::string target; // relative to the working directory
    std::function<void()> write;
};

TEST(PlantedLink, NoWriterWritesThroughALinkAtItsTemporaryName) {
    test::TempDir dir;
    test::ToolkitPlatform platform(platform::ScriptDelivery::when_waiting);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // An inherited value could turn the backups off or send them elsewhere.
    unsetenv("TAVO_BACKUPS");
    // Made in advance, because the link has to be in place before the writer runs.
    fs::create_directories("data/tavo/backups");
    std::ofstream("TAVO.HLP", std::ios::binary) << "\\1\r\nONE\r\n";
    const std::array<uint8_t, eeprom_size> image{};
    const std::string backups = "data/tavo/backups/";

    const Writer writers[] = {
        {"data file", "plan.ch", [&] { write_data_file("plan.ch", image, 0.0); }},
        {"configuration", "TAVO.CFG", [] { write_config(Settings{}); }},
        {"help index", "TAVO.HDX", [] { Help("TAVO", help_atr); }},
        {"backup", backups + backup_stamp() + "-read.ch",
         [&] { save_backup(image, 0.0, "read", backup_time); }},
        {"unsaved work", backups + backup_stamp() + "-unsaved.ch",
         [&] { save_backup(image, 0.0, "unsaved", backup_time); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        // Written afresh for each writer, so damage done by one is not blamed on the next.
        std::ofstream("victim.txt") << "the victim's notes";
        const fs::path target(w.target);
        // The temporary file is hidden and sits beside its target: plan.ch gives .plan.ch.tmp.
        const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp");
        // The link needs an absolute target, as a relative one would be resolved from the link's
        // own directory, which for backups is data/tavo/backups.
        fs::create_symlink(fs::absolute("victim.txt"), temp);
        w.write();
        EXPECT_EQ(slurp("victim.txt"), "the victim's notes");
        // symlink_status does not follow links, so a link renamed onto the target would fail here
        // even though it leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_FALSE(slurp(target).empty());
        // Looks at the name itself, so even a dangling link left behind would count.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
    unsetenv("XDG_DATA_HOME");
}

} // namespace

// The program as `make install` leaves it: installed under a prefix of its
// own and started from a directory that holds no help file. It reads the
// help index installed beside the help file and writes nothing there, even
// when it may (as root): a stale index is made again in the user's cache.
#include "e2e/session.h"
#include "support/programs/radio_sim.h"

#include <cstdlib>
#include <map>

namespace e2e {
namespace {

// The files of a directory with their contents and times.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& f : fs::directory_iterator(dir))
        files[f.path().filename().string()] = {read_file(f.path()).value_or(""),
                                               fs::last_write_time(f.path())};
    return files;
}

TEST(Install, TheInstalledProgramFindsItsHelpFromAnyDirectoryAndWritesNothingBesideIt) {
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "installed index older than the help file" : "installed index");
        std::string pattern = fs::temp_directory_path() / "tavo-prefix-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        const fs::path prefix = pattern;
        struct Removed {
            fs::path p;
            ~Removed() {
                std::error_code ignored;
                fs::remove_all(p, ignored);
            }
        } removed{prefix};

        const std::string install = std::string("'") + TAVO_E2E_CMAKE + "' --install '" +
                                    TAVO_E2E_BINARY_DIR + "' --prefix '" + prefix.string() +
                                    "' >/dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0) << install;
        for (const char* f :
             {"bin/tavo", "bin/rq540", "bin/tavo-print", "share/tavo/TAVO.HLP",
              "share/tavo/TAVO.HDX", "share/man/man1/tavo.1", "share/man/man1/rq540.1",
              "share/man/man1/radio-sim.1", "share/bash-completion/completions/rq540"})
            EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
        if (!radio_sim_exe().empty()) {
            EXPECT_TRUE(fs::is_regular_file(prefix / "bin/radio-sim"));
        }
        const fs::path data = prefix / "share/tavo";
        if (stale) {
            fs::last_write_time(data / "TAVO.HDX",
                                fs::last_write_time(data / "TAVO.HLP") - std::chrono::hours(1));
        }
        const auto installed = snapshot(data);

        Launch launch;
        launch.exe = (prefix / "bin/tavo").string();
        Session s(launch);
        ASSERT_FALSE(fs::exists(s.dir() / "TAVO.HLP"));
        ASSERT_TRUE(s.to_main_screen());
        s.keys({"M-h"});
        ASSERT_TRUE(s.wait_row(24, "  Information on TAVO"));
        s.keys({"o"});
        ASSERT_TRUE(s.wait_text("[HELP]"));
        EXPECT_EQ(columns(s.row(6), 11, 59), columns(help_line(1), 0, 59));

        EXPECT_EQ(snapshot(data), installed);
        EXPECT_FALSE(fs::exists(s.dir() / "TAVO.HDX"));
        EXPECT_EQ(fs::exists(s.root() / "home/.cache/tavo/TAVO.HDX"), stale);
    }
}

} // namespace
} // namespace e2e

// The program as `make install` leaves it: installed under a prefix of its
// own and started from a directory that holds no help file.
#include "e2e/session.h"

#include <cstdlib>

namespace e2e {
namespace {

TEST(Install, TheInstalledProgramFindsItsHelpFromAnyDirectory) {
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
    for (const char* f : {"bin/tavo", "bin/rq540", "share/tavo/TAVO.HLP", "share/man/man1/tavo.1",
                          "share/man/man1/rq540.1", "share/man/man1/radio-sim.1"})
        EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
    if (!radio_sim_exe().empty()) {
        EXPECT_TRUE(fs::is_regular_file(prefix / "bin/radio-sim"));
    }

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
    // The index is made beside the installed file or in the user's cache,
    // never in the working directory.
    EXPECT_FALSE(fs::exists(s.dir() / "TAVO.HDX"));
}

} // namespace
} // namespace e2e

#include "help/help_file.h"

#include "support/env.h"
#include "support/file_bytes.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The help file opened as the viewer opens it, the index built when it is
// missing or stale.
class HelpFileTest : public ::testing::Test {
  protected:
    HelpFile::Opening open(const char* name = "TAVO") {
        return help_.open(name, [this](const char* index) { return help_.write_index(index); });
    }

    test::TempDir dir_;
    HelpFile help_;
};

TEST_F(HelpFileTest, IndexListsEveryMarkerWithTheOffsetOfTheLineAfterIt) {
    test::spit("TAVO.HLP", test::dos_lines({"TEXT BEFORE ANY TOPIC", // 23 bytes
                                            "\\5",                   // 27
                                            "A",                     // 30
                                            "\\  5",                 // 36
                                            "\\12 WORD",             // 46
                                            "\\-3",                  // 51
                                            "\\+7",                  // 56
                                            "\\A",                   // 60
                                            "B"}));
    EXPECT_EQ(open(), HelpFile::Opening::opened);
    EXPECT_EQ(help_.index_path(), "TAVO.HDX");
    // Text mode: each line ends in CR LF on the disk.
    EXPECT_EQ(test::slurp("TAVO.HDX"), "5, 27\r\n5, 36\r\n12, 46\r\n-3, 51\r\n7, 56\r\n0, 60\r\n");
}

TEST_F(HelpFileTest, TheHelpFileIsFoundWhateverTheCaseOfItsName) {
    test::spit("Tavo.hlp", test::dos_lines({"\\1", "ONE"}));
    open();
    ASSERT_TRUE(help_.available());
    EXPECT_EQ(help_.index_path(), "Tavo.HDX");
    EXPECT_EQ(help_.find(1), 4);
}

TEST_F(HelpFileTest, AMissingHelpFileIsNotFoundAndLeavesNothingOpen) {
    // Not in the working directory nor beside the program.
    EXPECT_EQ(open("NOSUCH"), HelpFile::Opening::not_found);
    EXPECT_FALSE(help_.available());
    EXPECT_EQ(help_.find(1), -1);
    EXPECT_EQ(HelpFile::file_name_for("TAVO"), "TAVO.HLP");
    EXPECT_EQ(HelpFile::file_name_for("OTHER.TXT"), "OTHER.TXT");
}

TEST(HelpCacheDir, FromTheEnvironmentAbsoluteValuesOnly) {
    const struct {
        std::optional<std::string> xdg, home;
        std::string dir;
    } cases[] = {
        {"/x/cache", "/home/d", "/x/cache/tavo"},
        {std::nullopt, "/home/d", "/home/d/.cache/tavo"},
        {"relative", "/home/d", "/home/d/.cache/tavo"},
        {std::nullopt, "home/d", ""},
        {"relative", ".", ""},
        {"", "", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("no HOME"));
        test::Env xdg{"XDG_CACHE_HOME", c.xdg};
        test::Env home{"HOME", c.home};
        EXPECT_EQ(help_cache_dir(), c.dir);
    }
}

TEST_F(HelpFileTest, IndexOlderThanTheHelpFileIsRebuiltOneWithTheSameStampIsNot) {
    const struct {
        int index_age_s;
        bool rebuilt;
    } cases[] = {{10, true}, {0, false}};
    const std::string stale = "1, 999\r\n";
    for (const auto& c : cases) {
        test::spit("TAVO.HLP", test::dos_lines({"\\1", "ONE"}));
        test::spit("TAVO.HDX", stale);
        const auto t = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time("TAVO.HLP", t);
        fs::last_write_time("TAVO.HDX", t - std::chrono::seconds(c.index_age_s));
        open();
        EXPECT_EQ(test::slurp("TAVO.HDX") != stale, c.rebuilt) << "index age " << c.index_age_s;
    }
}

TEST_F(HelpFileTest, IndexThatPassesForCurrentButPointsElsewhereIsNotTrusted) {
    test::spit("TAVO.HLP", test::dos_lines({"\\1", "ONE", "\\2", "TWO"}));
    // Written for an earlier help file and given the new one's stamp: it
    // sends topic 2 to the text of topic 1.
    test::spit("TAVO.HDX", "2, 4\r\n");
    fs::last_write_time("TAVO.HDX", fs::last_write_time("TAVO.HLP"));
    open();
    EXPECT_EQ(help_.find(2), 13);
}

TEST_F(HelpFileTest, IndexOffsetInsideAMarkerLineIsNotTrusted) {
    // Offset 16 falls inside the marker line of topic 100, right after its
    // first two characters, which read like the marker of topic 1.
    test::spit("TAVO.HLP", test::dos_lines({"\\1", "LINE ONE", "\\100", "HUNDRED"}));
    test::spit("TAVO.HDX", "1, 16\r\n100, 20\r\n");
    fs::last_write_time("TAVO.HDX", fs::last_write_time("TAVO.HLP"));
    open();
    EXPECT_EQ(help_.find(1), 4);
    EXPECT_EQ(help_.find(100), 20);
}

TEST_F(HelpFileTest, ATopicIsReadUpToTheNextMarkerWithoutItsLineEnds) {
    test::spit("TAVO.HLP", "\\1\r\nONE\r\nLF ONLY\nCR\rKEPT\r\n\\2\r\nTWO\r\n");
    open();
    HelpFile::Text text{};
    ASSERT_EQ(help_.read(help_.find(1), text), 3);
    EXPECT_STREQ(text[0].data(), "ONE");
    EXPECT_STREQ(text[1].data(), "LF ONLY");
    // Everything before the last carriage return of a line is shown.
    EXPECT_STREQ(text[2].data(), "CR\rKEPT");
}

} // namespace

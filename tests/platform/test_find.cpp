/*
 * Runs wildcard searches through platform::Finder on a small set of files and compares the names,
 * attributes, sizes and packed times found. A search starts with first, which also delivers the
 * first hit, and goes on with next until it returns false. The helper names collects a whole
 * search, either with full details, in sorted order, or by names only, in the directory's order.
 * The last test checks the matching rules of NamePattern without touching the disk.
 */
#include "platform/dos.h"

#include "support/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// `Found` is FindData for a full search, FoundName for one by names only.
template <class Found = platform::FindData>
std::vector<std::string> names(const char* pattern, uint8_t mask) {
    // The same found object is filled anew for each hit, so its name is copied into the list
    // before next overwrites it.
    platform::Finder finder;
    Found found;
    std::vector<std::string> list;
    for (bool more = finder.first(pattern, mask, found); more; more = finder.next(found))
        list.push_back(std::string(found.name));
    return list;
}

class Find : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each file holds one byte, the size a later test expects. sub has to be made before its
        // file, since ofstream creates no directories.
        for (const char* name :
             {"RADIO1.CH", "b.ch", "noext", "a_long_file_name.chx", ".hidden.ch", "sub/inner.ch"}) {
            if (std::string(name).starts_with("sub/")) mkdir("sub", 0755);
            std::ofstream(name) << "x";
        }
        // Hidden and a directory at once, so it turns up only when the mask allows both, as 0x12
        // does.
        mkdir(".git", 0755);
    }
    test::TempDir dir;
};

TEST_F(Find, PatternsAndAttributeMask) {
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        uint8_t mask;
        V expected;
    };
    // Mask 0 finds plain files, 0x10 adds directories with "..", and 0x02 adds hidden names. The
    // pattern still has to match: "*.ch" with 0x10 gives neither "sub" nor "..". Names come back
    // in their own case and without the directory of the pattern, in byte order with capitals
    // first.
    const Case cases[] = {
        {"*.ch", 0, V{"RADIO1.CH", "b.ch"}},
        {"*.CH", 0, V{"RADIO1.CH", "b.ch"}},
        {"?.Ch", 0, V{"b.ch"}},
        {"*.*", 0, V{"RADIO1.CH", "a_long_file_name.chx", "b.ch", "noext"}},
        {"*.*", 0x10, V{"..", "RADIO1.CH", "a_long_file_name.chx", "b.ch", "noext", "sub"}},
        {"*.*", 0x02, V{".hidden.ch", "RADIO1.CH", "a_long_file_name.chx", "b.ch", "noext"}},
        {"*.*", 0x12,
         V{"..", ".git", ".hidden.ch", "RADIO1.CH", "a_long_file_name.chx", "b.ch", "noext",
           "sub"}},
        {"*.ch", 0x10, V{"RADIO1.CH", "b.ch"}},
        {"sub/*.CH", 0, V{"inner.ch"}},
        {"NOEXT", 0, V{"noext"}},
        {"DUMMY", 0x16, V{}},
        {"missing/*.*", 0x10, V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.mask));
        EXPECT_EQ(names(c.pattern, c.mask), c.expected);
        // By names only: the same entries, ".." first and the rest in the
        // directory's own order.
        V by_names = names<platform::FoundName>(c.pattern, c.mask);
        // The check for an empty list comes first, as DUMMY finds nothing and has no element 0 to
        // look at.
        std::sort(by_names.begin() + (by_names.empty() || by_names[0] != ".." ? 0 : 1),
                  by_names.end());
        EXPECT_EQ(by_names, c.expected);
    }
}

TEST_F(Find, ASearchByNamesLeavesTheDetailsAndCanStartAgainMidway) {
    platform::Finder finder;
    platform::FoundName found;
    ASSERT_TRUE(finder.first("*.ch", 0, found));
    // A new search before the first has ended.
    ASSERT_TRUE(finder.first("B.CH", 0, found));
    // Two names match "*.ch" and only one was taken, so the other must not leak into the new
    // search. After the end, next goes on returning false.
    EXPECT_EQ(found.name, "b.ch");
    EXPECT_EQ(found.attrib, 0);
    EXPECT_FALSE(finder.next(found));
    EXPECT_FALSE(finder.next(found));
    platform::FindData whole{"b.ch", 0};
    ASSERT_TRUE(platform::add_details("b.ch", whole));
    EXPECT_EQ(whole.size, 1u);
    // A packed date is never 0, as its month and day start at 1.
    EXPECT_NE(whole.wr_date, 0);
}

// The directory is read many entries a call: one whose entries take
// several reads is found whole, each name once, by either search.
TEST_F(Find, ADirectoryOfManyReadsIsFoundWhole) {
    std::vector<std::string> expected{"RADIO1.CH", "b.ch"};
    for (int i = 0; i < 3000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a_name_long_enough_to_fill_reads_%04d.ch", i);
        // O_EXCL makes open fail if the name exists, and close(-1) fails in turn, so one check
        // covers both calls. Four digits keep each name at 40 characters, 120,000 bytes for all.
        ASSERT_EQ(close(open(name, O_CREAT | O_EXCL | O_WRONLY, 0644)), 0);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names("*.ch", 0), expected);
    auto by_names = names<platform::FoundName>("*.ch", 0);
    std::sort(by_names.begin(), by_names.end());
    EXPECT_EQ(by_names, expected);
}

TEST_F(Find, EntryCarriesAttributeSizeAndPackedLocalTime) {
    std::ofstream("DATA.CH") << std::string(78, 'd');
    // tm counts years from 1900 and months from 0, so 2 is March. With tm_isdst at -1, mktime
    // works out for itself whether summer time applies.
    tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 15;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 37;
    when.tm_isdst = -1;
    const timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    // The temporary stream above has closed by now, so no later write replaces this time.
    ASSERT_EQ(utimensat(AT_FDCWD, "DATA.CH", times, 0), 0);

    platform::Finder finder;
    platform::FindData found;
    ASSERT_TRUE(finder.first("data.ch", 0, found));
    EXPECT_EQ(found.name, "DATA.CH");
    EXPECT_EQ(found.attrib, 0);
    EXPECT_EQ(found.size, 78u);
    // Seconds are stored halved, 37 / 2 = 18, and years from 1980, 2024 - 1980 = 44. The month
    // counts from 1 here, so March is 3.
    EXPECT_EQ(found.wr_time, 14 << 11 | 5 << 5 | 18);
    EXPECT_EQ(found.wr_date, 44 << 9 | 3 << 5 | 15);
    EXPECT_FALSE(finder.next(found));

    ASSERT_TRUE(finder.first("*.*", 0x12, found));
    EXPECT_EQ(found.name, "..");
    EXPECT_EQ(found.attrib, platform::attr_directory);
    ASSERT_TRUE(finder.next(found));
    EXPECT_EQ(found.name, ".git");
    EXPECT_EQ(found.attrib, platform::attr_directory | platform::attr_hidden);
}

TEST(FindRoot, RootHasNoParentEntry) {
    for (const auto& name : names("/*.*", 0x10))
        EXPECT_NE(name, "..");
    // Without this the loop above would also pass on a search that found nothing.
    EXPECT_FALSE(names("/*.*", 0x10).empty());
}

TEST(PatternMatches, DosRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" also takes names without a dot, and "NAME.*" takes "name", but "*.ch" needs its dot,
    // so "radioch" fails. A "?" stands for exactly one character, and the match has to reach the
    // end of the name, which rules out "a.ch.bak".
    const Case cases[] = {
        {"*.*", "noext", true},       {"*.*", "a.b.c", true},       {"*.ch", "RADIO1.CH", true},
        {"*.ch", "radio.chx", false}, {"*.ch", "radioch", false},   {"A?C", "abc", true},
        {"A?C", "ac", false},         {"A?C", "abcd", false},       {"NAME.*", "name", true},
        {"NAME.*", "names", false},   {"*1.CH", "RADIO1.CH", true}, {"r*o*.ch", "RADIO1.CH", true},
        {"*.ch", "ch", false},        {"*.ch", ".ch", true},        {"*.CH", "a.Ch", true},
        {"*ch", "radio.ch", true},    {"*", "a.b", true},           {"*.*", ".x", true},
        {"*.ch", "a.ch.bak", false},  {"*.c?", "a.ch", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NamePattern(c.pattern).matches(c.name), c.matches)
            << c.pattern << " " << c.name;
}

} // namespace

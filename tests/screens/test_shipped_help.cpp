// The help file that ships with the program.
#include "screens/help/help.h"

#include "platform/keys.h"
#include "support/headless.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two string literals join at compile time, so TAVO_SOURCE_DIR must itself be a literal.
const std::string shipped = TAVO_SOURCE_DIR "/data/TAVO.HLP";

// Every topic some screen asks for: the overview, the menu options, the
// configuration menu, the hardware form's rows and the channel columns.
std::vector<int> asked_for() {
    std::vector<int> topics;
    for (int t = 1; t <= 9; ++t)
        topics.push_back(t);
    for (int t = 60; t <= 62; ++t)
        topics.push_back(t);
    for (int t = 70; t <= 77; ++t)
        topics.push_back(t);
    for (int t = 100; t <= 105; ++t)
        topics.push_back(t);
    return topics;
}

// Binary mode keeps CR and LF as stored, which the line-end test needs. A file that can't be
// opened gives an empty string, not an error.
std::string bytes() {
    std::ifstream in(shipped, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedHelpFile, EveryLineEndsInCrLf) {
    const std::string b = bytes();
    // Stops here on a missing or tiny file, since size() - 2 would wrap round and substr would
    // throw.
    ASSERT_GE(b.size(), 2u) << shipped;
    EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] == '\r') {
            EXPECT_TRUE(i + 1 < b.size() && b[i + 1] == '\n') << "byte " << i;
        }
        if (b[i] == '\n') {
            EXPECT_TRUE(i > 0 && b[i - 1] == '\r') << "byte " << i;
        }
    }
}

TEST(ShippedHelpFile, LinesFitTheWindowAndTopicsTheLineBuffer) {
    std::istringstream in(bytes());
    std::map<int, int> lines_of;
    int topic = -1;
    for (std::string line; std::getline(in, line);) {
        // getline takes off the LF but leaves the CR, which must not count towards the 57.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // With its CR LF a line must fit one chunk, or the line feed shows as a line of its own.
        EXPECT_LE(line.size(), 57u) << line;
        for (char ch : line)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "character " << int(ch) << " in " << line;
        if (!line.empty() && line[0] == '\\') {
            // stoi stops at the first character that is not a digit, so "\60" gives topic 60. It
            // throws if no number follows the backslash.
            topic = std::stoi(line.substr(1));
            EXPECT_EQ(lines_of.count(topic), 0u) << "topic " << topic << " marked twice";
            lines_of[topic] = 0;
        } else if (topic >= 0) {
            // Lines ahead of the first marker belong to no topic and are not counted.
            ++lines_of[topic];
        }
    }
    for (const auto& [t, n] : lines_of)
        EXPECT_LE(n, Help::max_lines) << "topic " << t;
}

TEST(ShippedHelpFile, EveryTopicTheProgramAsksForShowsText) {
    test::ToolkitPlatform pc(platform::ScriptDelivery::when_waiting);
    test::TempDir dir;
    std::filesystem::copy_file(shipped, dir.file("TAVO.HLP"));
    Help h("TAVO", nullptr);
    ASSERT_FALSE(h.index_path().empty());
    for (int t : asked_for()) {
        // The look and the Esc are queued before display() runs, because it returns only after a
        // key has closed the window. An empty script afterwards shows that the Esc was taken.
        pc.screen.look([&] {
            EXPECT_NE(pc.screen.text(6, 11, 60), std::string(60, ' ')) << "topic " << t;
            EXPECT_EQ(pc.screen.text(5, 37, 6), "[HELP]") << "topic " << t;
        });
        pc.screen.key(key::esc);
        h.display(t);
        EXPECT_TRUE(pc.screen.script_empty()) << "topic " << t;
    }
}

} // namespace

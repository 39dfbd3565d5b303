// A customer's CHIRP CSV on the full screen: opened through the selector,
// saved back as CSV for CHIRP, and files that are neither refused. The CSV
// is written and read back by the CSV driver of Debian's chirp package.
#include "e2e/session.h"
#include "support/programs/child.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace e2e {
namespace {

constexpr const char* interpreter = "/usr/bin/python3";
constexpr int cannot_import = 77;

struct Peer {
    int status;
    std::string out;
};

// tests/cli/chirp_peer.py with `args`.
Peer chirp(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {interpreter,
                                     (source_dir() / "tests/cli/chirp_peer.py").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child peer(argv, {.with_stderr = true, .env = {}});
    const std::optional<int> status = peer.finish();
    return {status.value_or(-1), peer.output()};
}

// The memories CHIRP's parser reads from `csv`, but Location 0.
std::vector<std::string> chirp_channels(const fs::path& csv) {
    const Peer read = chirp({"read", "older", csv.string()});
    if (read.status != 0) return {"CHIRP failed: " + read.out};
    std::vector<std::string> channels;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("channel 0 ")) channels.push_back(line);
    return channels;
}

testing::AssertionResult open_selector(Session& s, const char* letter) {
    s.keys({"M-f"});
    if (auto r = s.wait_row(24, "  Load screen data from disk"); !r) return r;
    s.keys({letter});
    return s.wait_text("<Files -");
}

void choose_name(Session& s, std::string_view name) {
    s.keys({"M-n", "C-Home"});
    s.type(name);
    s.keys({"Enter"});
}

const std::vector<std::string> six_channels = {
    "        CH-1    146.52000     off    off      146.52000     off    off",
    "        CH-2    146.50625     off    off      147.10625     67.0   off",
    "        CH-3    150.00000    100.0   off      149.00000    100.0   off",
    "        CH-4    160.00000     67.0   off      134.50000    250.3   off",
    "        CH-5    170.00000     off    023      ---.-----     off    023",
    "        CH-6    134.00000     off    047      134.00000     off    023",
};

std::vector<std::string> channel_rows(Session& s) {
    const std::vector<std::string> screen = s.screen();
    return {screen.begin() + 13, screen.begin() + 19};
}

TEST(CustomersCsv, OpenShowsTheChannelsSaveGivesChirpThemBackAndOtherFilesAreRefused) {
    Session s;
    const Peer check = chirp({"check"});
    if (check.status == cannot_import) GTEST_SKIP() << check.out;
    ASSERT_EQ(check.status, 0) << check.out;
    // A new CHIRP file, its default memory at Location 0, six channels added.
    {
        std::ofstream spec(s.dir() / "memories.txt");
        spec << "1 146.52 none default none none\n"
                "2 146.50625 + 0.6 Tone:67.0 none\n"
                "3 150.0 - 1.0 Tone:100.0 Tone:100.0\n"
                "4 160.0 split 134.5 Tone:250.3 Tone:67.0\n"
                "5 170.0 off default DTCS:23:N DTCS:23:N\n"
                "6 134.0 none default DTCS:23:N DTCS:23:R\n";
    }
    const Peer saved = chirp(
        {"write", (s.dir() / "memories.txt").string(), (s.dir() / "chirp.csv").string(), "new"});
    ASSERT_EQ(saved.status, 0) << saved.out;
    std::ofstream(s.dir() / "notes.txt") << std::string(612, 'x');
    std::string binary(200, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 37 + 11);
    std::ofstream(s.dir() / "blob.bin", std::ios::binary) << binary;
    ASSERT_TRUE(s.to_main_screen());

    // The selector lists the CSVs for *.csv; the one chosen fills the list.
    ASSERT_TRUE(open_selector(s, "o"));
    choose_name(s, "*.csv");
    ASSERT_TRUE(s.wait_text("chirp.csv"));
    s.keys({"M-f", "Down", "Enter"});
    ASSERT_TRUE(s.wait_text("6 CHANNELS READ FROM chirp.csv"));
    EXPECT_TRUE(s.wait_text("LINE 2: LOCATION 0 LEFT OUT: LOCATIONS 1 TO 6 ARE CH-1 TO CH-6"));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_gone("CHANNELS READ FROM"));
    EXPECT_EQ(channel_rows(s), six_channels);
    const std::string header =
        " FILE        chirp.ch        SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER";
    EXPECT_TRUE(s.wait_row(4, header));

    // Saved as CSV, CHIRP reads the same six memories from it.
    ASSERT_TRUE(open_selector(s, "s"));
    choose_name(s, "again.csv");
    ASSERT_TRUE(s.wait_text(" SAVES OK "));
    ASSERT_TRUE(s.wait_gone(" SAVES OK "));
    const std::vector<std::string> want = chirp_channels(s.dir() / "chirp.csv");
    ASSERT_EQ(want.size(), 6u) << want.front();
    EXPECT_EQ(chirp_channels(s.dir() / "again.csv"), want);
    EXPECT_EQ(s.row(4), header); // the current file stays

    // Neither a text nor a program is loaded, and the message line says why.
    for (const auto& [name, size] : {std::pair{"notes.txt", 612}, std::pair{"blob.bin", 200}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open_selector(s, "o"));
        choose_name(s, name);
        ASSERT_TRUE(s.wait_text("PROBLEM READING FROM FILE"));
        EXPECT_TRUE(s.wait_row(24, "  NOT A DATA FILE: " + std::to_string(size) +
                                       " BYTES, A DATA FILE HAS 78"));
        s.keys({"Enter"});
        ASSERT_TRUE(s.wait_gone("PROBLEM READING FROM FILE"));
        EXPECT_EQ(channel_rows(s), six_channels);
        EXPECT_EQ(s.row(4), header);
    }

    // The channels taken are not saved yet.
    s.keys({"M-f"});
    ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
    s.keys({"e"});
    EXPECT_TRUE(s.wait_text("QUIT WITHOUT SAVING?"));
    s.keys({"y"});
    EXPECT_EQ(s.exit_status(), 0);
}

} // namespace
} // namespace e2e

// The terminal's cursor on the focus, as a screen reader in the terminal
// sees it: on the highlighted cells after each move, shown or hidden; and
// with --screen-reader, always shown and nothing sent while nothing happens.
#include "e2e/session.h"
#include "support/programs/radio_sim.h"

#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

struct Focus {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> keys; // from the main screen
    int row, col;                  // where the cursor must be
    int plain_row, plain_col;      // a cell of the same list not highlighted; -1 none
    bool shown;                    // the cursor shows there without the option
};

const Focus focuses[] = {
    {"pull-down moved down twice", {}, {"F10", "Down", "Down"}, 5, 2, 2, 3, false},
    {"configuration menu moved", {}, {"M-e", "Enter", "Down"}, 8, 22, 7, 22, false},
    {"hardware form moved", {"-m"}, {"M-e", "Down", "Enter", "Down"}, 7, 7, 6, 8, false},
    {"tone list moved", {}, {"Right", "Space", "Down", "Down"}, 14, 42, 13, 42, false},
    {"code list moved", {}, {"Right", "Right", "Space", "Down"}, 13, 42, 12, 42, false},
    {"file selector's list moved", {}, {"F10", "Enter", "Down"}, 11, 15, 12, 15, false},
    {"yes/no box", {}, {"Space", "M-f", "e"}, 12, 30, 12, 38, false},
    {"help viewer", {}, {"F1"}, 6, 11, -1, 0, false},
    {"channel list moved", {}, {"Right", "Down"}, 14, 29, -1, 0, true},
};

bool same_look(const Cell& a, const Cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse;
}

TEST(Focus, TheTerminalsCursorLiesOnTheHighlightedItem) {
    for (const bool reader : {false, true}) {
        for (const Focus& f : focuses) {
            SCOPED_TRACE(std::string(f.name) + (reader ? ", --screen-reader" : ""));
            Launch launch;
            launch.args = f.args;
            if (reader) launch.args.emplace_back("--screen-reader");
            Session s(launch);
            for (const char* name : {"a.ch", "b.ch"})
                std::ofstream(s.dir() / name) << std::string(78, '\0');
            ASSERT_TRUE(s.wait_text("PRESS ANY KEY"));
            s.keys({"Enter"});
            ASSERT_TRUE(s.wait_text(" FILE        noname.ch"));
            for (const std::string& k : f.keys)
                s.keys({k});
            const std::string want = std::to_string(f.col) + "," + std::to_string(f.row);
            ASSERT_TRUE(poll_until([&] { return s.cursor() == want; }, time_limit))
                << "the cursor is at " << s.cursor() << "\n"
                << testing::PrintToString(s.screen());
            EXPECT_EQ(s.pane("#{cursor_flag}"), reader || f.shown ? "1" : "0");
            if (f.plain_row >= 0) {
                const std::vector<Cell> at = s.cells(f.row), plain = s.cells(f.plain_row);
                ASSERT_GT(at.size(), size_t(f.col));
                ASSERT_GT(plain.size(), size_t(f.plain_col));
                EXPECT_FALSE(same_look(at[size_t(f.col)], plain[size_t(f.plain_col)]))
                    << "the cursor's cell is not highlighted";
            }
        }
    }
}

// Ten seconds without a key: not a byte reaches the terminal (the clock
// stands still), and the cursor shows on the highlighted option.
TEST(Focus, AScreenReaderHearsNothingWhileNothingHappens) {
    Launch launch;
    launch.args = {"--screen-reader"};
    Session s(launch);
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"F10"});
    ASSERT_TRUE(poll_until([&] { return s.cursor() == "2,2"; }, time_limit)) << s.cursor();
    ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
    const fs::path recorded = s.root() / "output";
    s.record_output(recorded);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    EXPECT_EQ(read_file(recorded).value_or(""), "");
    EXPECT_EQ(s.pane("#{cursor_flag}"), "1");
    EXPECT_EQ(s.cursor(), "2,2");

    // The recording was live: a key is answered on it.
    s.keys({"Down"});
    EXPECT_TRUE(poll_until([&] { return !read_file(recorded).value_or("").empty(); }, time_limit));
    s.stop_recording();
}

// rq540 on a terminal with TAVO_SCREEN_READER=1: a line a tenth, and no
// carriage return that would draw a line over another.
TEST(Focus, Rq540ForAScreenReaderSaysEachTenthOnALineOfItsOwn) {
    Launch launch;
    launch.exe = TAVO_E2E_RQ540;
    launch.env = {"TAVO_SCREEN_READER=1"};
    struct Scratch {
        fs::path dir = fs::temp_directory_path() / ("tavo-focus-" + std::to_string(::getpid()));
        Scratch() { fs::create_directory(dir); }
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } scratch;
    const fs::path file = write_data_file(scratch.dir / "SITE7.CH", site7());
    RadioSim radio({"--receive", (scratch.dir / "got.ch").string(), "--raw", "--jitter", "15"});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    launch.args = {"write", "--port", radio.device(), file.string()};
    Session s(launch);
    s.record_output(s.root() / "output");
    ASSERT_TRUE(s.wait_text("writing 100%"));
    std::vector<std::string> want;
    for (int tenth = 1; tenth <= 10; ++tenth)
        want.push_back("writing " + std::to_string(tenth * 10) + "%");
    const std::vector<std::string> rows = s.screen();
    ASSERT_GE(rows.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(want.size())), want);
    EXPECT_EQ(s.exit_status(), 0);
    const std::string out = read_file(s.root() / "output").value_or("");
    for (size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1))
        EXPECT_EQ(out[at + 1], '\n') << "a line drawn over: " << testing::PrintToString(out);
}

} // namespace
} // namespace e2e

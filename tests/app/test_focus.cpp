// The terminal's cursor on the focus of every screen: the highlighted option
// of a menu or list, the answer a box takes, the text a notice or the help
// shows, the channel list's cell. A screen reader follows the position, so it
// moves there whether or not the cursor is shown.
#include "app/program_test.h"

#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Spot {
    int row, col;
};

struct Focus {
    const char* name;
    std::vector<std::string> args;
    std::function<void(platform::HeadlessConsole&)> reach; // from the main screen
    Spot at;
    // A cell of the same list or box that is not highlighted: the cursor's
    // cell must differ from it in colour. Row -1 where nothing is highlighted.
    Spot plain;
    // The cursor shows there without the option too.
    bool shown;
    std::function<void(platform::HeadlessConsole&)> leave; // back to the main screen
    bool edits = false; // the data count as changed: quitting asks
};

void PrintTo(const Focus& f, std::ostream* os) {
    *os << f.name;
}

void keys(platform::HeadlessConsole& s, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words)
        s.key(w);
}

const Focus focuses[] = {
    {"pull-down moved down twice",
     {},
     [](auto& s) { keys(s, {key::f10, key::down, key::down}); },
     {5, 2},
     {2, 3},
     false,
     [](auto& s) { s.key(key::esc); }},
    {"configuration menu moved",
     {},
     [](auto& s) {
         s.alt('e');
         keys(s, {key::enter, key::down});
     },
     {8, 22},
     {7, 22},
     false,
     [](auto& s) { s.key(key::esc); }},
    {"hardware form moved",
     {"-m"},
     [](auto& s) {
         s.alt('e');
         keys(s, {key::down, key::enter, key::down});
     },
     {7, 7},
     {6, 8},
     false,
     [](auto& s) { s.key(key::esc); }},
    {"tone list moved",
     {},
     [](auto& s) { keys(s, {key::right, key::space, key::down, key::down}); },
     {14, 42},
     {13, 42},
     false,
     [](auto& s) { s.key(key::esc); },
     true},
    {"code list moved",
     {},
     [](auto& s) { keys(s, {key::right, key::right, key::space, key::down}); },
     {13, 42},
     {12, 42},
     false,
     [](auto& s) { s.key(key::esc); },
     true},
    {"file selector's list moved",
     {},
     [](auto& s) { keys(s, {key::f10, key::enter, key::down}); },
     {11, 15},
     {12, 15},
     false,
     [](auto& s) { s.key(key::esc); }},
    {"yes/no box",
     {},
     [](auto& s) {
         s.key(key::space); // CH-1 stays in use, but the data count as changed
         s.alt('f');
         s.type("e");
     },
     {12, 30},
     {12, 38},
     false,
     [](auto& s) { s.key(key::esc); },
     true},
    {"help viewer",
     {},
     [](auto& s) { s.key(key::f1); },
     {6, 11},
     {-1, 0},
     false,
     [](auto& s) { s.key(key::esc); }},
    {"channel list moved",
     {},
     [](auto& s) { keys(s, {key::right, key::down}); },
     {14, 29},
     {-1, 0},
     true,
     [](auto&) {}},
};

class FocusTest : public test::ProgramTest,
                  public ::testing::WithParamInterface<std::tuple<Focus, bool>> {};

TEST_P(FocusTest, CursorLiesOnTheHighlightedItem) {
    const auto& [focus, reader] = GetParam();
    write_help_file();
    write_uhf_file("a.ch", 5.0);
    write_uhf_file("b.ch", 5.0);
    expect_missing_file("noname.ch");
    focus.reach(screen);
    screen.look([&, reader = reader] {
        EXPECT_EQ(screen.cursor_row(), focus.at.row) << screen.screen_text();
        EXPECT_EQ(screen.cursor_col(), focus.at.col) << screen.screen_text();
        EXPECT_EQ(screen.cursor_visible(), reader || focus.shown);
        if (focus.plain.row >= 0) {
            EXPECT_NE(screen.attr_at(focus.at.row, focus.at.col),
                      screen.attr_at(focus.plain.row, focus.plain.col))
                << "the cursor's cell is not highlighted";
        }
    });
    focus.leave(screen);
    quit();
    if (focus.edits) screen.key(key::enter); // OK, without saving
    std::vector<std::string> args = focus.args;
    if (reader) args.emplace_back("--screen-reader");
    EXPECT_EQ(run(args), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FocusTest,
                         ::testing::Combine(::testing::ValuesIn(focuses), ::testing::Bool()),
                         [](const auto& named) {
                             std::string name = std::get<0>(named.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + (std::get<1>(named.param) ? "_reader" : "");
                         });

// The start-up notice waits on its text; a key puts the cursor back on the
// channel list's cell.
class StartUpNotice : public test::ProgramTest {};

TEST_F(StartUpNotice, HoldsTheCursorOnItsText) {
    screen.look([this] {
        EXPECT_EQ(screen.text(9, 27, 20), "PROBLEM OPENING FILE");
        EXPECT_EQ(screen.cursor_row(), 9);
        EXPECT_EQ(screen.cursor_col(), 27);
        EXPECT_FALSE(screen.cursor_visible());
    });
    dismiss();
    screen.look([this] {
        EXPECT_EQ(screen.cursor_row(), 13);
        EXPECT_EQ(screen.cursor_col(), 16);
        EXPECT_TRUE(screen.cursor_visible());
    });
    quit();
    EXPECT_EQ(run(), 0);
}

} // namespace

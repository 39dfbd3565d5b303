/*
 * Drives the scroll bar on a headless console: what it draws, how a percent becomes a thumb
 * position, and what it answers to the mouse. A mouse case first queues its whole script on the
 * screen; offer_all then takes the events from the shared queue zEQ and hands them to
 * process_event until nothing is left. The answers, the thumb's final position and the last event
 * are compared with the case's row.
 */
#include "tui/scroll.h"

#include "platform/console.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The thumb's 0x70 differs from the 0x07 of arrows and track, so the attribute checks can tell
// where the thumb was drawn.
const signed char attrs[6] = {0, 0x07, 0x70, 0x07, 0x0F, 0};

// Vertical: arrows at rows 5 and 14 of column 70, track rows 6-13 (positions 0-7).
const zScrollSpec vspec{5, 70, 10, attrs};
// Horizontal: arrows at columns 10 and 49 of row 20, positions 0-37.
const zScrollSpec hspec{20, 10, 40, attrs};

constexpr int left = platform::mouse_left, right = platform::mouse_right;

// The pointer reaches the cell before the button goes down, so the queue
// reports the move and the press at polls of their own.
void press(platform::HeadlessConsole& s, int row, int col, int buttons = left) {
    // This bare move is what gives the leading -4 in the expected results.
    s.mouse(row, col);
    s.mouse(row, col, buttons);
}

void click(platform::HeadlessConsole& s, int row, int col) {
    press(s, row, col);
    s.mouse(row, col);
}

class Scrollbar : public test::ToolkitTest {
  public:
    // A vertical bar has one cell in each row, so its text has to be gathered cell by cell.
    std::string column(int row, int col, int len) {
        std::string s;
        for (int r = row; r < row + len; ++r)
            s += char(screen().char_at(r, col));
        return s;
    }

    static bool is_arrow(int r) {
        return r == sb_up || r == sb_down || r == sb_left || r == sb_right;
    }

    // Offers every event to the bar, as its owner would, until the script
    // and the queue are empty; an arrow's press stays put back meanwhile.
    std::vector<int> offer_all(zScrollbar& bar) {
        // One entry for each call of process_event, not for each input: a whole drag gives a
        // single entry, since the bar takes the moves and the release itself.
        std::vector<int> results;
        int r;
        // An arrow's answer keeps the loop going even with the script and the queue empty, because
        // the put-back press has to be offered again for the repeat or the release to be seen.
        do {
            // Read before get() runs, so the bar is given the buttons as they stood before this
            // event.
            int extra = zEQ.buttons;
            zEvent e = zEQ.get(ev_all, 1);
            r = bar.process_event(e, extra);
            results.push_back(r);
            // Copied after the call because process_event may replace the event: a drag is offered
            // as a press and ends with the release in e.
            last = e;
        } while (is_arrow(r) || !screen().script_empty() || zEQ.get(ev_all, 0).kind != ev_none);
        return results;
    }

    zEvent last;
};

TEST_F(Scrollbar, DrawsArrowsTrackAndThumb) {
    zScrollbar v(vspec, 1, 0);
    zScrollbar h(hspec, 0, 0);
    // Ten cells less two arrows leave eight positions, with the thumb on the first; the 40 cells
    // of the horizontal bar leave 38.
    EXPECT_EQ(column(5, 70, 10), "\x18\xB2\xB0\xB0\xB0\xB0\xB0\xB0\xB0\x19");
    EXPECT_EQ(screen().text(20, 10, 40), "\x1B\xB2" + std::string(37, '\xB0') + "\x1A");
    EXPECT_EQ(screen().attr_at(5, 70), 0x07);
    EXPECT_EQ(screen().attr_at(6, 70), 0x70);
    EXPECT_EQ(screen().attr_at(7, 70), 0x07);
    EXPECT_EQ(v.positions(), 8);
    EXPECT_EQ(h.positions(), 38);
}

TEST_F(Scrollbar, SetPlacesTheThumbByPercent) {
    zScrollbar v(vspec, 1, 0);
    const struct {
        // With 7 as the last position both ways round down: 50% gives 350 / 100 = 3, and position
        // 3 reports 300 / 7 = 42. 14% still falls on position 0, although position 1 reports 14.
        int percent, position, reported;
    } cases[] = {{50, 3, 42}, {100, 7, 100}, {14, 0, 0}, {15, 1, 14}, {0, 0, 0}};
    for (const auto& c : cases) {
        v.set(c.percent);
        EXPECT_EQ(v.thumb(), c.position) << c.percent << "%";
        EXPECT_EQ(v.percent(), c.reported) << c.percent << "%";
        std::string expected = "\x18" + std::string(8, '\xB0') + "\x19";
        // Index 0 is the up arrow, so position p is character p + 1.
        expected[c.position + 1] = '\xB2';
        EXPECT_EQ(column(5, 70, 10), expected) << c.percent << "%";
        EXPECT_EQ(screen().attr_at(6 + c.position, 70), 0x70);
    }
}

TEST_F(Scrollbar, PercentOutOfRangeLeavesTheThumbAndSaysSo) {
    for (int bad : {101, -1}) {
        zScrollbar h(hspec, 0, 0);
        // 37 * 37 / 100 gives 13; a thumb away from 0 shows that the bad value neither moves nor
        // resets it.
        h.set(37);
        ASSERT_EQ(h.thumb(), 13);
        h.set(bad);
        EXPECT_EQ(h.thumb(), 13) << bad;
        // The message is 33 characters long and is written over the bar's own row.
        EXPECT_EQ(screen().text(20, 10, 33), "zScollbar::set value out of range") << bad;
    }
}

using Script = std::function<void(platform::HeadlessConsole&)>;

struct MouseCase {
    const char* name;
    int vertical;
    Script script;
    std::vector<int> results;
    int thumb;     // position afterwards
    int last_kind; // the event the bar ended with
    int last_code;
};

class ScrollbarMouse : public Scrollbar, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(ScrollbarMouse, ReportsArrowsAndDrags) {
    const MouseCase& c = GetParam();
    zScrollbar bar(c.vertical ? vspec : hspec, c.vertical, 0);
    c.script(screen());
    EXPECT_EQ(offer_all(bar), c.results);
    EXPECT_EQ(bar.thumb(), c.thumb);
    EXPECT_EQ(bar.active, 0);
    EXPECT_EQ(last.kind, c.last_kind);
    EXPECT_EQ(last.code, c.last_code);
}

// Half a period past the third repeat, so that the count does not hang on a boundary: the press
// and three repeats make four steps.
constexpr int hold_ms = 3 * zScrollbar::repeat_ms + zScrollbar::repeat_ms / 2;

const MouseCase mouse_cases[] = {
    {"PressOnTrackCell6AndRelease",
     1,
     [](auto& s) {
         // Row 11 is position 11 - 6 = 5, reported as 500 / 7 = 71.
         press(s, 11, 70);
         s.mouse(11, 70, 0);
     },
     {-4, sb_vthumb + 71},
     5,
     ev_mouse,
     left_released},
    {"DragUpTheTrack",
     1,
     [](auto& s) {
         press(s, 11, 70);
         s.mouse(9, 70, left);
         s.mouse(7, 70, left);
         s.mouse(7, 70, 0);
     },
     {-4, sb_vthumb + 14},
     1,
     ev_mouse,
     left_released},
    {"DragOntoAnArrowStopsAtTheEnd",
     1,
     [](auto& s) {
         // Row 14 is the down arrow, one past the track; the drag is held at position 7, which is
         // 100%.
         press(s, 8, 70);
         s.mouse(14, 70, left);
         s.mouse(14, 70, 0);
     },
     {-4, sb_vthumb + 100},
     7,
     ev_mouse,
     left_released},
    {"PointerLeavingTheBarEndsTheDrag",
     1,
     [](auto& s) {
         // Column 72 is off the bar, so the drag ends with the button still down at position 5;
         // the release that follows is a separate event and gives the last -4.
         press(s, 11, 70);
         s.mouse(11, 72, left);
         s.mouse(11, 72, 0);
     },
     {-4, sb_vthumb + 71, -4},
     5,
     ev_mouse,
     left_released},
    {"KeyDuringADragIsIgnored",
     1,
     [](auto& s) {
         // The key gives no result of its own, and the drag goes on to row 8: position 2, 200 / 7
         // = 28.
         press(s, 11, 70);
         s.type("a");
         s.mouse(8, 70, left);
         s.mouse(8, 70, 0);
     },
     {-4, sb_vthumb + 28},
     2,
     ev_mouse,
     left_released},
    {"RightPressCancelsADrag",
     1,
     [](auto& s) {
         press(s, 11, 70);
         s.mouse(11, 70, left | right);
         s.mouse(11, 70, 0);
     },
     {-4, -2, -4},
     0,
     ev_mouse,
     left_released},
    {"TimerDuringADragPutsTheThumbBack",
     1,
     [](auto& s) {
         // The one-tick timer falls due within the pause, while the button is still held.
         zEQ.set_timer(1);
         press(s, 11, 70);
         s.pause_ms(500);
     },
     {-4, -3},
     0,
     ev_timer,
     0},
    {"RightPressAnywhere",
     1,
     [](auto& s) { press(s, 22, 3, right); },
     {-4, -2},
     0,
     ev_mouse,
     right_pressed},
    {"ClickOnTheDownArrowStepsOnce",
     1,
     [](auto& s) { click(s, 14, 70); },
     {-4, sb_down, -4},
     0,
     ev_mouse,
     left_released},
    {"HoldingTheDownArrowRepeats",
     1,
     [](auto& s) {
         press(s, 14, 70);
         s.pause_ms(hold_ms);
         s.mouse(14, 70, 0);
     },
     {-4, sb_down, sb_down, sb_down, sb_down, -4},
     0,
     ev_mouse,
     left_released},
    {"MovingOffTheUpArrowEndsTheRepeat",
     1,
     [](auto& s) {
         // One and a half periods give the press and one repeat; the move away and the release are
         // then answered with -4 each.
         press(s, 5, 70);
         s.pause_ms(zScrollbar::repeat_ms + zScrollbar::repeat_ms / 2);
         s.mouse(5, 60, left);
         s.mouse(5, 60, 0);
     },
     {-4, sb_up, sb_up, -4, -4},
     0,
     ev_mouse,
     left_released},
    {"HorizontalArrows",
     0,
     [](auto& s) {
         click(s, 20, 49);
         click(s, 20, 10);
     },
     {-4, sb_right, -4, -4, sb_left, -4},
     0,
     ev_mouse,
     left_released},
    {"HorizontalDrag",
     0,
     [](auto& s) {
         // Column 30 is position 30 - 11 = 19, reported as 1900 / 37 = 51.
         press(s, 20, 30);
         s.mouse(20, 30, 0);
     },
     {-4, sb_hthumb + 51},
     19,
     ev_mouse,
     left_released},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScrollbarMouse, ::testing::ValuesIn(mouse_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Scrollbar, KeysAreNotForAnIdleBar) {
    zScrollbar bar(vspec, 1, 0);
    screen().type("a");
    int extra = 0;
    zEvent e = zEQ.get(ev_all, 1);
    EXPECT_EQ(bar.process_event(e, extra), -4);
}

} // namespace

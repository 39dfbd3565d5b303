/*
 * Drives the global queue zEQ with scripted keys, mouse input and breaks under a manual clock, so
 * no test depends on real time. get takes a mask of wanted kinds and a flag: 0 looks and leaves
 * the event there, 1 removes it and waits if none is ready. The fixture starts the queue before a
 * test and stops it afterwards. drain empties the queue into a list, so that order and content can
 * be compared in one step.
 */
#include "tui/eq.h"

#include "platform/clock.h"
#include "platform/keys.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::mouse_left;
using platform::mouse_middle;
using platform::mouse_right;

uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

// The part of a zEvent these tests compare as a whole. The shift state is left out, so a test that
// needs it reads the event itself.
struct Seen {
    int kind, code, row, col;
    bool operator==(const Seen&) const = default;
};

// Lets the test library print a readable event when a comparison does not match.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{kind " << s.kind << ", code " << s.code << ", at " << s.row << "," << s.col
              << "}";
}

Seen seen(const zEvent& e) {
    return {e.kind, e.code, e.row, e.col};
}

class EventQueue : public test::ToolkitTest {
  public:
    // Everything the queue hands out until it has nothing more.
    std::vector<Seen> drain(int mask = ev_all) {
        std::vector<Seen> out;
        for (;;) {
            // Looks before taking, because taking from an empty queue would wait instead of ending
            // the loop.
            const zEvent e = zEQ.get(mask, 0);
            if (e.kind == ev_none) return out;
            out.push_back(seen(zEQ.get(mask, 1)));
        }
    }
    // One timer tick in microseconds: 65536 counts at 1193182 Hz are 54925.4, cut to 54925 and
    // raised to 54926. Rounding up makes n of these cover at least n ticks.
    static int64_t tick_us() { return 65536LL * 1000000 / 1193182 + 1; }
};

TEST_F(EventQueue, LookingWithNothingWaitingReturnsTheNullEventAtOnce) {
    const int64_t before = clock().now_us();
    zEvent& e = zEQ.get(ev_all, 0);
    // The null event is one shared object handed out by reference. What a caller writes into it
    // must be gone at the next look, hence the code of 99.
    EXPECT_EQ(&e, &zEventQueue::null_event);
    EXPECT_EQ(e.kind, ev_none);
    e.code = 99; // a careless caller
    EXPECT_EQ(zEQ.get(ev_all, 0).code, 0);
    // The manual clock has not moved, so looking did not wait.
    EXPECT_EQ(clock().now_us(), before);
}

TEST_F(EventQueue, PeekingLeavesTheEventTakingRemovesIt) {
    screen().type("ab");
    EXPECT_EQ(uint16_t(zEQ.get(ev_all, 0).code), ch('a'));
    EXPECT_EQ(uint16_t(zEQ.get(ev_key, 0).code), ch('a'));
    EXPECT_EQ(uint16_t(zEQ.get(ev_all, 1).code), ch('a'));
    EXPECT_EQ(uint16_t(zEQ.get(ev_all, 1).code), ch('b'));
    EXPECT_EQ(zEQ.get(ev_all, 0).kind, ev_none);
}

TEST_F(EventQueue, ReadyEventsComeOutPutBackFirstThenMouseKeyTimerBreak) {
    screen().key(key::f1);
    screen().ctrl_break();
    screen().mouse(3, 4);
    zEQ.set_timer(0);
    // Each source polled on its own, so all four are ready at once.
    EXPECT_EQ(zEQ.pending(ev_key), ev_key);
    EXPECT_EQ(zEQ.pending(ev_break), ev_break);
    EXPECT_EQ(zEQ.pending(ev_mouse), ev_mouse);
    EXPECT_EQ(zEQ.pending(ev_timer), ev_timer);
    // putback gives -1 when it stored the event. The constructor takes the column before the row:
    // 1, 2 reads back as row 2, column 1.
    EXPECT_EQ(zEQ.putback(zEvent(ev_key, 1, 2, key::esc, 0)), -1);

    // Positions date from the moment of polling. The key and the break were polled before the
    // mouse and have 0,0; the timer was polled after it and has 3,4.
    const std::vector<Seen> expected = {{ev_key, key::esc, 2, 1},
                                        {ev_mouse, mouse_moved, 3, 4},
                                        {ev_key, key::f1, 0, 0},
                                        {ev_timer, 0, 3, 4},
                                        {ev_break, 0, 0, 0}};
    EXPECT_EQ(drain(), expected);
}

TEST_F(EventQueue, PutBackSlotHoldsOneEventForItsKind) {
    const zEvent older(ev_key, 0, 0, key::enter, 0);
    EXPECT_EQ(zEQ.putback(older), -1);
    // The slot is taken, so this one is refused with 0 and the older Enter stays.
    EXPECT_EQ(zEQ.putback(zEvent(ev_key, 0, 0, key::esc, 0)), 0);
    EXPECT_EQ(zEQ.get(ev_mouse, 0).kind, ev_none);
    EXPECT_EQ(zEQ.pending(ev_key), ev_key);
    EXPECT_EQ(zEQ.get(ev_key, 0).code, key::enter);
    EXPECT_EQ(zEQ.get(ev_key, 1).code, key::enter);
    EXPECT_EQ(zEQ.get(ev_all, 0).kind, ev_none);

    // A mouse event put back comes before a newer one from the mouse.
    screen().mouse(2, 2);
    EXPECT_EQ(zEQ.putback(zEvent(ev_mouse, 9, 9, left_pressed, 0)), -1);
    const std::vector<Seen> expected = {{ev_mouse, left_pressed, 9, 9},
                                        {ev_mouse, mouse_moved, 2, 2}};
    EXPECT_EQ(drain(ev_mouse), expected);
}

TEST_F(EventQueue, FlushDiscardsWhatIsWaitingOfTheGivenKinds) {
    screen().type("ab");
    EXPECT_EQ(zEQ.pending(ev_key), ev_key);
    // Keys now wait both in the queue and in the putback slot, and flush has to clear both.
    zEQ.putback(zEvent(ev_key, 0, 0, key::esc, 0));
    zEQ.set_timer(1);
    zEQ.flush(ev_key | ev_timer);
    // Five ticks would have run out the one-tick timer, so silence here shows that flush cancelled
    // it too.
    clock().advance_us(5 * tick_us());
    EXPECT_EQ(zEQ.timed_out(), 0);
    EXPECT_EQ(drain(), std::vector<Seen>{});
}

TEST_F(EventQueue, OneTimerEventPerSetTimerAfterItsTicks) {
    const int64_t start = platform::monotonic_ticks();
    // set_timer returns the ticks the previous setting still had: 0 with none running, and 36 - 10
    // = 26 further down.
    EXPECT_EQ(zEQ.set_timer(36), 0u);
    // Nothing in the test advances the clock here; waiting inside get does, by exactly the 36
    // ticks.
    const zEvent e = zEQ.get(ev_all, 1);
    EXPECT_EQ(e.kind, ev_timer);
    EXPECT_EQ(platform::monotonic_ticks() - start, 36);
    EXPECT_EQ(zEQ.timed_out(), 0);
    EXPECT_EQ(zEQ.get(ev_all, 0).kind, ev_none);

    // Setting it again before it runs out restarts it and gives the rest.
    zEQ.set_timer(36);
    clock().advance_us(10 * tick_us());
    EXPECT_EQ(zEQ.set_timer(36), 26u);
    const int64_t restart = platform::monotonic_ticks();
    EXPECT_EQ(zEQ.get(ev_all, 1).kind, ev_timer);
    EXPECT_EQ(platform::monotonic_ticks() - restart, 36);
}

TEST_F(EventQueue, TimerLeftUnpolledFiresAtTheNextLook) {
    zEQ.set_timer(3);
    clock().advance_us(50 * tick_us());
    // timed_out reports the expiry without using it up, and a look for keys alone does not deliver
    // it. The event still comes out when the mask includes the timer.
    EXPECT_EQ(zEQ.timed_out(), 1);
    EXPECT_EQ(zEQ.get(ev_key, 0).kind, ev_none);
    EXPECT_EQ(zEQ.get(ev_timer | ev_key, 1).kind, ev_timer);
}

TEST_F(EventQueue, CtrlBreakIsOneBreakEventAndNoKey) {
    screen().ctrl_break();
    const std::vector<Seen> expected = {{ev_break, 0, 0, 0}};
    EXPECT_EQ(drain(), expected);
}

TEST_F(EventQueue, WaitingTakesTheNextScriptedInput) {
    // The pause holds back the scripted Enter, so the waiting get has to let at least 500 ms pass
    // on the manual clock.
    screen().pause_ms(500);
    screen().key(key::enter, 0x04);
    const int64_t before = clock().now_us();
    const zEvent e = zEQ.get(ev_all, 1);
    EXPECT_EQ(e.kind, ev_key);
    EXPECT_EQ(e.code, key::enter);
    EXPECT_EQ(e.shift, 0x04);
    EXPECT_GE(clock().now_us() - before, 500'000);
}

TEST_F(EventQueue, MouseMovesAndButtons) {
    struct Step {
        int row, col, buttons;
    };
    // script is played one step at a time, events is what must come out, and buttons_after is what
    // the queue still holds as pressed. A move is reported before a button change of the same
    // poll, and left with right counts as left alone.
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::vector<Seen> events;
        int buttons_after;
    } cases[] = {
        {"move and press in one poll",
         {{5, 10, mouse_left}},
         {{ev_mouse, mouse_moved, 5, 10}, {ev_mouse, left_pressed, 5, 10}},
         mouse_left},
        {"left and right together",
         {{0, 0, mouse_left | mouse_right}, {0, 0, 0}},
         {{ev_mouse, left_pressed, 0, 0}, {ev_mouse, left_released, 0, 0}},
         0},
        {"middle counts as left",
         {{0, 0, mouse_middle}, {0, 0, 0}},
         {{ev_mouse, left_pressed, 0, 0}, {ev_mouse, left_released, 0, 0}},
         0},
        {"right",
         {{0, 0, mouse_right}, {0, 0, 0}},
         {{ev_mouse, right_pressed, 0, 0}, {ev_mouse, right_released, 0, 0}},
         0},
        {"drag",
         {{1, 1, 0}, {1, 1, mouse_left}, {1, 2, mouse_left}, {1, 2, 0}},
         {{ev_mouse, mouse_moved, 1, 1},
          {ev_mouse, left_pressed, 1, 1},
          {ev_mouse, mouse_moved, 1, 2},
          {ev_mouse, left_released, 1, 2}},
         0},
    };
    for (const Case& c : cases) {
        // The pointer is put at 0,0 while the queue is stopped. A restarted queue takes that as
        // its starting cell, so the reset does not show up as a move in the next case.
        stop_event_queue();
        screen().mouse_set(0, 0);
        start_event_queue();
        for (const Step& s : c.script)
            screen().mouse_at_once(s.row, s.col, s.buttons);
        EXPECT_EQ(drain(), c.events) << c.name;
        EXPECT_EQ(zEQ.buttons, c.buttons_after) << c.name;
    }
}

TEST_F(EventQueue, KeyEventsCarryTheLastPointerCell) {
    screen().mouse(7, 30);
    screen().key(key::esc);
    // The key has no position of its own and takes 7,30 from the mouse event before it.
    const std::vector<Seen> expected = {{ev_mouse, mouse_moved, 7, 30}, {ev_key, key::esc, 7, 30}};
    EXPECT_EQ(drain(), expected);
}

TEST_F(EventQueue, SecondLiveQueueIsStopped) {
    // The fixture has already started a queue, so this call is the second. The exit happens in a
    // child process, which leaves the fixture's queue running.
    EXPECT_EXIT(start_event_queue(), ::testing::ExitedWithCode(1),
                "Assertion failed: sentinel == 0");
}

TEST_F(EventQueue, EventWithTwoKindsIsStopped) {
    // A kind may have at most one bit set. Masks such as ev_key | ev_timer are meant for get and
    // flush, not for an event.
    EXPECT_EXIT(
        {
            zEvent e(event_t(ev_key | ev_timer), 0, 0, 0, 0);
            (void)e;
        },
        ::testing::ExitedWithCode(1), "Assertion failed: bitcount <= 1");
}

} // namespace

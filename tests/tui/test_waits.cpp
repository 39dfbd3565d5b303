/*
 * Each test queues input on the headless console, runs one wait and then looks at what is left. A
 * final 'z' is the marker: if it is the next event, the wait took everything before it and nothing
 * more.
 */
#include "tui/waits.h"

#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::HeadlessConsole;
using platform::mouse_right;

uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

class Waits : public test::ToolkitTest {
  protected:
    // The event that follows whatever a wait consumed.
    zEvent next() { return zEQ.get(ev_all, 1); }
    int64_t elapsed_us(int64_t since) { return clock().now_us() - since; }
};

TEST_F(Waits, WaitSpcKeyTakesOnlySpaceOrEsc) {
    // The flag starts at -1, so both 0 for Space and 1 for Esc prove that it was written.
    for (auto [end_key, flag_value] : {std::pair{key::space, 0}, std::pair{key::esc, 1}}) {
        screen().key(key::enter);
        screen().key(ch('a'));
        screen().click(2, 2);
        screen().click(2, 3, mouse_right);
        screen().ctrl_break();
        screen().key(end_key);
        screen().key(ch('z'));
        int flag = -1;
        waitSpcKey(&flag);
        EXPECT_EQ(flag, flag_value);
        const zEvent after = next();
        EXPECT_EQ(after.kind, ev_key);
        EXPECT_EQ(uint16_t(after.code), ch('z'));
    }
}

TEST_F(Waits, WaitIgnoresTimerMovesAndRightButton) {
    zEQ.set_timer(1);
    screen().mouse(5, 5);
    screen().mouse(5, 5, mouse_right);
    screen().mouse(5, 5, 0);
    // Longer than one tick of about 55 ms, so the one-tick timer runs out while wait() is still
    // waiting for the 'k'.
    screen().pause_ms(200);
    screen().key(ch('k'));
    screen().key(ch('z'));
    wait();
    const zEvent after = next();
    EXPECT_EQ(after.kind, ev_key);
    EXPECT_EQ(uint16_t(after.code), ch('z'));
}

TEST_F(Waits, WaitEndsOnLeftPress) {
    // No release is queued: the press alone ends the wait.
    screen().mouse(6, 6, platform::mouse_left);
    screen().key(ch('z'));
    wait();
    EXPECT_EQ(uint16_t(next().code), ch('z'));
}

TEST_F(Waits, LWaitReturnsAtOnceWhenAKeyWaits) {
    zEQ.set_timer(36);
    screen().key(ch('k'));
    const int64_t start = clock().now_us();
    l_wait();
    // The timer would take 36 ticks, nearly two seconds, so a return within one tick is due to the
    // key.
    EXPECT_LT(elapsed_us(start), 55'000); // within the tick it was looked at
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(Waits, LWaitRunsToTheTimerThroughMovesAndRightButton) {
    zEQ.set_timer(36);
    screen().mouse(5, 5);
    screen().click(5, 6, mouse_right);
    // 36 ticks are about 1,977 ms, so the timer ends the wait well before this pause is over and
    // 'z' stays for next().
    screen().pause_ms(3000);
    screen().key(ch('z')); // after the timer
    const int64_t start = clock().now_us();
    l_wait();
    // 36 ticks armed; the first may come at once.
    EXPECT_GE(elapsed_us(start), 35 * 54'925);
    EXPECT_LE(elapsed_us(start), 37 * 54'925);
    EXPECT_EQ(uint16_t(next().code), ch('z'));
}

} // namespace

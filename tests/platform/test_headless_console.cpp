/*
 * Checks when scripted input reaches a program that polls for keys or waits for them. Items leave
 * the script in order, and the delivery mode decides whether a poll may take one or a wait is
 * needed.
 */
#include "platform/headless_console.h"

#include "platform/keys.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

using platform::HeadlessConsole;
using platform::ScriptDelivery;

const uint16_t key_a = platform::key_for_char('a'), key_b = platform::key_for_char('b');

TEST(HeadlessScript, WhenWaitingAnItemGoesToAWaitOrToALongRunOfPolls) {
    test::HeadlessPlatform pc(ScriptDelivery::when_waiting);
    pc.screen.type("ab");
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(pc.screen.key_waiting(), 0) << "poll " << i;
    const int64_t before = pc.clock.now_us();
    pc.screen.pump(55'000);
    EXPECT_EQ(pc.screen.read_key(), key_a);
    EXPECT_EQ(pc.clock.now_us(), before) << "a wait that is given an item ends at once";

    // The 1000 polls before the wait do not count towards this run. The loop counts only empty
    // polls, so the one that delivers makes the total one less than the limit; the doubled bound
    // stops a endless loop if no key comes.
    long polls = 0;
    while (polls < 2 * HeadlessConsole::looks_before_handing_over && pc.screen.key_waiting() == 0)
        ++polls;
    EXPECT_EQ(polls, HeadlessConsole::looks_before_handing_over - 1);
    EXPECT_TRUE(pc.screen.script_empty());
}

TEST(HeadlessScript, ALookWaitsForAWaitAndHoldsBackWhatFollows) {
    test::HeadlessPlatform pc; // every look takes an item
    pc.screen.key(key_a);
    bool looked = false;
    pc.screen.look([&] { looked = true; });
    pc.screen.key(key_b);

    EXPECT_EQ(pc.screen.read_key(), key_a);
    // Even in this mode polls cannot pass the look, so key_b stays behind it until pump runs the
    // callback.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(pc.screen.key_waiting(), 0) << "poll " << i;
    EXPECT_FALSE(looked);
    pc.screen.pump(55'000);
    EXPECT_TRUE(looked);
    EXPECT_EQ(pc.screen.key_waiting(), key_b);
}

} // namespace

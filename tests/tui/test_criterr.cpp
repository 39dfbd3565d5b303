/*
 * Checks how device error handlers take over from one another and how their answers steer a
 * failing open. The handlers are plain functions, so they share two globals: calls logs who was
 * asked, and answers holds the replies still to give. SetUp empties both and installs
 * outside_hook, the hook that must be back once the last handler is gone.
 */
#include "tui/criterr.h"

#include "platform/dos.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
std::vector<int> answers; // taken one per call; fail when none is left

// Logs a line such as "first 0 2" for drive 0, code 2. Answering fail once the list is empty keeps
// a repeated operation from being retried without end.
int answer(const char* who, int drive, int code) {
    calls.push_back(std::string(who) + " " + std::to_string(drive) + " " + std::to_string(code));
    if (answers.empty()) return platform::answer_fail;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
}
int first_handler(int drive, int, int code, const char*) {
    return answer("first", drive, code);
}
int second_handler(int drive, int, int code, const char*) {
    return answer("second", drive, code);
}
int outside_hook(int drive, int, int code, const char*) {
    return answer("outside", drive, code);
}

class CEHandler : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        answers.clear();
        platform::set_device_error_handler(outside_hook);
    }
    void TearDown() override {
        // Injected failures and the hook belong to the platform, not to the fixture, and would
        // otherwise carry over into the next test.
        platform::clear_injected_failures();
        platform::set_device_error_handler(nullptr);
    }
};

TEST_F(CEHandler, TheLastHandlerAnswersAndPreviousUnwindsToTheHookFoundFirst) {
    zCEHandler first(first_handler);
    const platform::DeviceErrorHandler hook = platform::device_error_handler();
    ASSERT_NE(hook, outside_hook);
    hook(0, 0, 2, "");

    // The hook stays the same while useptr moves on, so the saved hook now reaches second_handler.
    zCEHandler second(second_handler);
    EXPECT_EQ(platform::device_error_handler(), hook); // hooked once only
    hook(0, 0x0100, 10, "");

    // Handlers are undone in reverse order, each bringing back the one before it.
    second.previous();
    EXPECT_EQ(zCEHandler::useptr, first_handler);
    hook(0, 0, 11, "");

    first.previous();
    EXPECT_EQ(zCEHandler::useptr, nullptr);
    EXPECT_EQ(platform::device_error_handler(), outside_hook);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0 2", "second 0 10", "first 0 11"}));
}

TEST_F(CEHandler, TheAnswerDecidesWhetherAFailingOpenIsRepeated) {
    test::TempDir dir;
    zCEHandler hook(first_handler);
    const int retry = platform::answer_retry, fail = platform::answer_fail;
    // failures is how many opens fail in a row. With two failures, retry twice lets the third
    // attempt succeed, while retry then fail gives up after the second.
    const struct {
        int failures;
        std::vector<int> answers;
        bool opened;
    } cases[] = {
        {1, {retry}, true},
        {1, {fail}, false},
        {2, {retry, retry}, true},
        {2, {retry, fail}, false},
    };
    for (const auto& c : cases) {
        calls.clear();
        answers = c.answers;
        platform::clear_injected_failures();
        platform::inject_failure(platform::FileOp::open, EROFS, c.failures);
        EXPECT_EQ(platform::File::open("A.CH", "wb") != nullptr, c.opened);
        EXPECT_EQ(calls,
                  std::vector<std::string>(c.answers.size(), "first 0 0")); // write protected
    }
    hook.previous();
}

} // namespace

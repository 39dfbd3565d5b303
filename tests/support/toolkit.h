// Base fixture for toolkit-level tests: a headless platform with the event
// queue running for the life of each test.
#pragma once

#include "support/headless.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

namespace test {

// The headless platform with the event queue running, for the life of the
// object.
class ToolkitPlatform : public HeadlessPlatform {
  public:
    explicit ToolkitPlatform(
        platform::ScriptDelivery delivery = platform::ScriptDelivery::every_look)
        : HeadlessPlatform(delivery) {
        start_event_queue();
    }
    ~ToolkitPlatform() { stop_event_queue(); }
};

class ToolkitTest : public ::testing::Test {
  public:
    explicit ToolkitTest(platform::ScriptDelivery delivery = platform::ScriptDelivery::every_look)
        : platform_(delivery) {}

    platform::HeadlessConsole& screen() { return platform_.screen; }
    platform::ManualClock& clock() { return platform_.clock; }

    ToolkitPlatform platform_;
};

} // namespace test

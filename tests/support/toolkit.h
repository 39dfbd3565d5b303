// Base fixture for toolkit-level tests: a headless platform with the event
// queue running for the life of each test.
#pragma once

#include "support/headless.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

namespace test {

class ToolkitTest : public ::testing::Test {
  public:
    ToolkitTest() { start_event_queue(); }
    ~ToolkitTest() override { stop_event_queue(); }

    platform::HeadlessConsole& screen() { return platform_.screen; }
    platform::ManualClock& clock() { return platform_.clock; }

    HeadlessPlatform platform_;
};

} // namespace test

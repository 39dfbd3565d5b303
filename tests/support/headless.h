// A test's stand-in for the PC: a manual clock, a headless console and the
// event queue, installed for the life of the fixture.
#pragma once

#include "platform/clock.h"
#include "platform/headless_console.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// Installs the manual clock and the headless console; removes them again.
class HeadlessPlatform {
  public:
    explicit HeadlessPlatform(
        platform::ScriptDelivery delivery = platform::ScriptDelivery::every_look);
    ~HeadlessPlatform();

    platform::ManualClock clock;
    platform::HeadlessConsole screen;
};

// A temporary working directory for the life of the object; the previous
// working directory comes back afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::string previous_;
};

} // namespace test

/*
 * Swaps a manual clock and a headless console into the platform layer for a fixture's life, and
 * runs a test inside a fresh temporary directory.
 */
#include "support/headless.h"

#include "platform/console.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace test {

HeadlessPlatform::HeadlessPlatform(platform::ScriptDelivery delivery) : screen(clock, delivery) {
    platform::set_clock(&clock);
    platform::set_console(&screen);
}

HeadlessPlatform::~HeadlessPlatform() {
    platform::set_console(nullptr);
    platform::set_clock(nullptr);
}

TempDir::TempDir() {
    previous_ = std::filesystem::current_path().string();
    // mkdtemp overwrites the X's in place, so the template must be a writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    if (!made) std::abort();
    path_ = made;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // With an error_code, file system errors are not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace test

/*
 * Polls a condition every 20 ms on the steady clock; it is tested before the deadline, so even a
 * limit of zero looks once.
 */
#include "support/programs/waiting.h"

#include <thread>

namespace test {

namespace {
constexpr std::chrono::milliseconds poll_interval{20};
} // namespace

bool poll_until(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

} // namespace test

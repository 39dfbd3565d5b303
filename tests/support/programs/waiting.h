// Waiting on something outside the test (a file, a process) without a fixed
// sleep.
#pragma once

#include <chrono>
#include <functional>

namespace test {

// True as soon as `ready` holds, false once `limit` has passed.
bool poll_until(const std::function<bool()>& ready, std::chrono::milliseconds limit);

// Long enough for any program a test runs to answer on a busy machine.
constexpr std::chrono::milliseconds time_limit{8000};

} // namespace test

// The line: the pseudo-terminal the program takes for its COM port, its
// clock, and the waits on it that tell what the program did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace radio_sim {

constexpr int64_t byte_us = 1146; // one byte at 9600 baud 8N2: 11 bit times

// While the image comes this side wakes up this often against a timer; how
// late those wake-ups come is how late it may have seen a byte.
constexpr int64_t tick_us = 2'000;

int64_t now_us();
void sleep_until(int64_t us);

// The pseudo-terminal. The master is the radio's end. The slave is held open
// here too, so the line stays up while the program has it closed, and set
// raw, so nothing is echoed before the program sets it up. Packet mode tells
// the master when the program flushes its input, which it does on every set-up.
class Line {
  public:
    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line();

    bool open();

    const std::string& path() const { return path_; }
    int master() const { return master_; }

    // Bytes written to the program and not yet read by it.
    int unread() const;

    bool send(uint8_t byte);

  private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

// What one wait brought.
struct Happened {
    bool set_up = false; // the program set up the port
    bool told = false;   // Enter or SIGUSR1
    std::vector<uint8_t> data;
    int64_t at_us = 0;
};

// The waits on the line and on standard input, the signals let through.
class Loop {
  public:
    explicit Loop(Line& line) : line_(line) {}

    // Waits until something happens or `until_us` (0: no limit) passes.
    Happened wait(int64_t until_us);

  private:
    void read_line(Happened& h);
    void read_stdin(Happened& h);

    Line& line_;
    bool stdin_open_ = true;
};

// This side's wake-ups every tick while bytes arrive, and the latest of them.
class WakeUps {
  public:
    // When to wake up: the tick due, unless `until_us` (0: no limit) comes first.
    int64_t until(int64_t until_us);
    // A wait ended at `at_us`.
    void woke(int64_t at_us);
    // How late the latest wake-up came.
    int64_t latest_us() const { return latest_us_; }

  private:
    int64_t due_us_ = 0, latest_us_ = 0;
};

} // namespace radio_sim

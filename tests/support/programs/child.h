// A program a test runs beside the one under test: the test writes to its
// standard input and reads what it writes back, and it is ended with the
// object whatever the test's outcome.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace test {

class Child {
  public:
    struct Options {
        bool with_stderr = false;     // its standard error on the same pipe
        // NAME=value; empty: the test's own. A sanitizer's options in the test's
        // own are kept in either, so that a sanitized build's child reports
        // where the test's run asks.
        std::vector<std::string> env;
    };
    Child(const std::vector<std::string>& argv, const Options& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void write(std::string_view bytes);
    void signal(int sig);
    // Waits until its output holds `text`, or a few seconds pass.
    bool wait_output(std::string_view text);
    // The same for `text` at or after `from` in the output: where it is.
    std::optional<size_t> wait_output_from(size_t from, std::string_view text);
    // Its exit status once it has ended (128 + the signal that ended it),
    // none after a few seconds.
    std::optional<int> finish();
    // Everything it wrote so far.
    const std::string& output() const { return output_; }

  private:
    bool read_some(int timeout_ms);

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string output_;
    std::optional<int> status_;
};

} // namespace test

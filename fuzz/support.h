// What the fuzz harnesses share: a failed property ends the run loudly, a
// reader that splits the fuzzer's bytes into fields, and a headless platform
// in a scratch working directory for harnesses that draw or touch files.
#pragma once

#include "platform/clock.h"
#include "platform/headless_console.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Writes the broken property to the error output and aborts, which
// libFuzzer reports as a crash with the input saved.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// Takes fields off the front of the input; past the end every field is 0.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // The bytes up to the next `separator` (or the end), which is skipped.
    std::string_view until(std::string_view separator);
    std::string_view rest();
    bool empty() const { return pos_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A new private working directory is the current one for the life of the
// object, so that no file of one input reaches the next; then it is removed
// and the fuzzer's own directory comes back, as its corpus paths may be
// relative.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

  private:
    std::string dir_;
    std::string previous_;
};

// A manual clock and a headless console, installed with the event queue
// running for the life of the object: one per input, so that no scripted
// key or drawn cell of one input reaches the next.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    platform::ManualClock clock;
    platform::HeadlessConsole screen{clock};
};

// Writes a whole file in the working directory.
void write_file(const char* name, std::string_view bytes);
// The file's bytes; empty when it cannot be read.
std::string read_file(const char* name);
// Sets a file's modification time to `seconds` after the epoch.
void set_mtime(const char* name, int64_t seconds);

} // namespace fuzz

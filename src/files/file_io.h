// Files from outside read and written with an answer that says how far the
// work got and, when it stopped, why: the step reached and the errno of the
// call that failed, as the serial layer carries its reason beside the
// status word.
#pragma once

#include "platform/whole_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

template <typename Step> struct FileResult {
    Step step = Step::ok;
    int error = 0; // the errno of the call that failed; 0 when none is known

    bool ok() const { return step == Step::ok; }
};

// The system's words for `error` ("Permission denied"); empty for 0.
// EINVAL reads "Not a regular file": platform::File refuses with it to read
// from a FIFO or a device.
std::string cause(int error);

// The cause for a person; empty when the work was done or no cause is known.
template <typename Step> std::string describe(const FileResult<Step>& result) {
    return result.ok() ? "" : cause(result.error);
}

// not_opened: no regular file could be opened under the name (a directory
// gives EISDIR, a FIFO or a device EINVAL); failed: reading it failed;
// not_valid: it was read but does not hold what it should.
enum class Reading { ok, not_opened, failed, not_valid };
using ReadResult = FileResult<Reading>;

// The start of a file and its whole size.
struct FileBytes {
    uintmax_t size = 0;         // the whole file's
    std::vector<uint8_t> bytes; // its first bytes, as many as were asked for at most
};
struct FileRead {
    ReadResult result;
    FileBytes file;
};
// Reads at most `most` bytes from the start of the regular file `name`,
// opened with platform::File::open's `mode`, and finds its size.
FileRead read_file_start(const char* name, std::size_t most, const char* mode = "rb");

// Writes `bytes` as the whole file `name` (see platform::WholeFile): an old
// file stays whole until the new one is, and after a failure the temporary
// file is gone. not_created when the temporary could not be made (a link
// to follow that leads nowhere among the causes). `at_link` says what a
// symbolic link at `name` means: a name the user gave follows it.
enum class Written { ok, not_created, failed };
using WriteResult = FileResult<Written>;
WriteResult write_whole_file(const char* name, std::span<const uint8_t> bytes,
                             const char* mode = "wb",
                             platform::AtLink at_link = platform::AtLink::replace);

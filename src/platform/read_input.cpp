/*
 * Reads a named file, a pipe or, for "-", standard input into a string of at most `limit` bytes.
 * read_input opens the source and refuses unsuitable kinds and oversized files by their metadata,
 * then read_all collects the content in chunks. `bytes` is cleared only once reading starts, and
 * after a failure part way it holds what had arrived.
 */
#include "platform/dos.h"

#include "platform/device_error.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using detail::Device;
using detail::retrying;

namespace {

Input read_all(int fd, const char* name, size_t limit, std::string& bytes) {
    bytes.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = retrying(FileOp::read, Device::file, name,
                                   [&] { return ::read(fd, chunk, sizeof chunk); });
        if (n < 0) return Input::failed;
        if (n == 0) return Input::ok;
        // Checked before appending, so exactly `limit` bytes pass. A pipe has no size beforehand,
        // and a file may grow while being read.
        if (bytes.size() + size_t(n) > limit) return Input::too_large;
        bytes.append(chunk, size_t(n));
    }
}

} // namespace

Input read_input(const char* name, size_t limit, std::string& bytes) {
    const bool standard = std::strcmp(name, "-") == 0;
    const int fd = standard ? STDIN_FILENO : retrying(FileOp::open, Device::file, name, [&] {
        // Without O_NONBLOCK, opening a FIFO that has no writer would hang here.
        return ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
    if (fd < 0) return errno == ENOENT ? Input::missing : Input::failed;
    struct stat st {};
    Input result;
    if (fstat(fd, &st) != 0) {
        result = Input::failed;
    } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        result = Input::not_file_or_pipe;
    } else if (S_ISREG(st.st_mode) && uintmax_t(st.st_size) > limit) {
        result = Input::too_large;
    } else {
        // A pipe is read as it comes, waiting for its writer.
        const int flags = fcntl(fd, F_GETFL);
        // Left non-blocking, a read from a pipe whose writer is merely slow would fail with
        // EAGAIN.
        if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        result = read_all(fd, name, limit, bytes);
    }
    if (!standard) ::close(fd);
    return result;
}

} // namespace platform

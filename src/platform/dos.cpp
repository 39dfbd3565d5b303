/*
 * Gives File its stdio-like reading and writing on top of plain descriptors, for printers as well
 * as files. File::open builds an Impl; input then comes through get_char, which refills its buffer
 * with fill, and output goes through put into a string that flush hands to the system. Unread
 * input and pending output never exist together: put gives back the read-ahead before it stores,
 * and fill flushes before it reads.
 */
#include "platform/dos.h"

#include "platform/device_error.h"
#include "platform/printer.h"
#include "text/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using detail::Device;
using detail::retrying;

namespace {
constexpr size_t buffer_size = 4096;
}

struct File::Impl {
    std::string name;
    int fd = -1;
    Device device = Device::file;
    pid_t child = -1; // a printer command reading what is written
    PrinterTarget printer_target;
    PrinterReason failure; // why the printer's last failed step failed
    bool readable = false, writable = false, text = false, append = false;
    bool regular = false;
    // close counts only write_failed, since error is also set by failed reads and by use against
    // the open mode.
    bool eof = false, error = false, write_failed = false, written = false;

    std::vector<char> in = std::vector<char>(buffer_size); // read ahead of the caller
    size_t in_pos = 0, in_len = 0;
    std::string out; // written by the caller, not yet by the system

    // The result is lost here, so a caller who needs it calls close first; the second close then
    // finds fd at -1 and does nothing.
    ~Impl() { close(); }

    bool close();
    bool flush();
    bool put(const char* data, size_t size);
    // What a printer's failures name; none for a file.
    const PrinterTarget* printer() const {
        return device == Device::printer ? &printer_target : nullptr;
    }
    bool drop_read_ahead();
    int get_char();
    ssize_t fill();
    long position();
};

bool File::Impl::flush() {
    size_t done = 0;
    bool ok = true;
    // A short write goes round again from done: with 10000 bytes pending and 4096 taken, the next
    // call offers the remaining 5904. A retry also starts at done, so nothing already taken is
    // sent twice.
    while (done < out.size()) {
        const ssize_t n = retrying(
            FileOp::write, device, name,
            [&] {
                if (child >= 0)
                    return detail::write_to_command(fd, out.data() + done, out.size() - done);
                return ::write(fd, out.data() + done, out.size() - done);
            },
            {}, printer());
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
        written = true;
    }
    // What could not be written is dropped: the failure is reported once,
    // here and by close, not again at every later flush.
    out.clear();
    if (!ok) {
        error = write_failed = true;
        if (const PrinterTarget* target = printer())
            failure = printer_failure(*target, FileOp::write, errno).reason;
    }
    return ok;
}

// Before writing after a read, the system's position goes back to the
// caller's, so that the write lands where the caller is.
bool File::Impl::drop_read_ahead() {
    // With 4096 bytes read and 100 taken, this moves back 3996, to offset 100.
    if (in_pos < in_len && lseek(fd, -off_t(in_len - in_pos), SEEK_CUR) < 0) {
        error = true;
        return false;
    }
    in_pos = in_len = 0;
    return true;
}

// True may only mean that the data are buffered, so a write error can come out at a later put,
// flush or close. In text mode the CRs are added here, before the size is compared with the
// buffer's.
bool File::Impl::put(const char* data, size_t size) {
    if (fd < 0 || !writable) {
        error = true;
        return false;
    }
    if (in_len > 0 && !drop_read_ahead()) return false;
    if (!text) {
        out.append(data, size);
    } else {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') out.push_back('\r');
            out.push_back(data[i]);
        }
    }
    return out.size() < buffer_size || flush();
}

// Appends to the read-ahead what the system has; keeps what is still unread.
ssize_t File::Impl::fill() {
    if (fd < 0 || !readable) {
        error = true;
        return -1;
    }
    // Pending output must land first, or the read would start short of the caller's position.
    if (!out.empty() && !flush()) return -1;
    if (in_pos > 0) {
        std::memmove(in.data(), in.data() + in_pos, in_len - in_pos);
        in_len -= in_pos;
        in_pos = 0;
    }
    const ssize_t n = retrying(FileOp::read, device, name,
                               [&] { return ::read(fd, in.data() + in_len, in.size() - in_len); });
    if (n < 0)
        error = true;
    else
        in_len += size_t(n);
    return n;
}

// The next character as the caller sees it (CR LF read as LF in text mode),
// or -1 at the end or on an error.
int File::Impl::get_char() {
    if (in_pos == in_len) {
        const ssize_t n = fill();
        if (n <= 0) {
            if (n == 0) eof = true;
            return -1;
        }
    }
    const char c = in[in_pos++];
    if (text && c == '\r') {
        // A CR at the end of the buffer needs one more byte to be judged. At the end of the file
        // it is returned alone with eof still unset; the next call sets it.
        if (in_pos == in_len && fill() <= 0) return '\r';
        if (in[in_pos] == '\n') {
            ++in_pos;
            return '\n';
        }
    }
    return static_cast<unsigned char>(c);
}

// The caller's offset is the system's, less what is unread, plus what is pending: 4096 read and
// 100 taken give 4096 - 3996 + 0 = 100. Pending text already holds its CRs, so file bytes are
// counted.
long File::Impl::position() {
    if (fd < 0) return -1;
    // Appended data land at the end of the file wherever the descriptor stands, so the offset is
    // known only once they are written.
    if (append && !out.empty() && !flush()) return -1;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    return long(at) - long(in_len - in_pos) + long(out.size());
}

bool File::Impl::close() {
    if (fd < 0) return false;
    // A failed flush has dropped its data, so the file stays failed even if later writes went
    // well.
    bool ok = !write_failed;
    if (!out.empty()) ok = flush() && ok;
    // Written data must reach the disk before the file is called good: a
    // write-back error shows up here, when it can still be retried.
    const bool sync = written && regular;
    // Without a need for fsync the call simply gives 0, but it still passes through retrying, so
    // an injected close failure takes effect there too.
    if (retrying(
            FileOp::close, device, name, [&] { return sync ? ::fsync(fd) : 0; }, {}, printer()) !=
        0)
        ok = false;
    if (child >= 0) {
        if (PrinterReason ended = detail::finish_command(child, fd, printer_target)) {
            failure = std::move(ended);
            ok = false;
        }
        child = -1;
    } else if (::close(fd) != 0 && errno != EINTR) {
        // An interrupted close is not counted: Linux has released the descriptor by then, and a
        // second try could hit one since reused.
        ok = false;
    }
    fd = -1;
    return ok;
}

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
File::~File() = default;

std::unique_ptr<File> File::open(const char* name, const char* mode) {
    if (!name || !mode || !*name) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    int flags = O_CLOEXEC;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        flags |= update ? O_RDWR : O_RDONLY;
        impl->readable = true;
        impl->writable = update;
        break;
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT;
        flags |= std::strchr(mode, 'x') ? O_EXCL | O_NOFOLLOW : O_TRUNC;
        impl->writable = true;
        impl->readable = update;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        impl->writable = impl->append = true;
        impl->readable = update;
        break;
    default:
        return nullptr;
    }
    impl->text = std::strchr(mode, 'b') == nullptr;

    const int printer = detail::printer_number(name);
    if (printer >= 0) {
        if (impl->readable) return nullptr; // a printer is written only
        const auto sink = detail::open_printer(printer, impl->name);
        if (sink.fd < 0) return nullptr;
        impl->fd = sink.fd;
        impl->child = sink.child;
        impl->printer_target = sink.target;
        impl->device = Device::printer;
        impl->append = false;
        return std::unique_ptr<File>(new File(std::move(impl)));
    }

    // Opened without blocking, so that a FIFO or a device under the name
    // cannot hold the program before it has been looked at.
    const int fd = retrying(FileOp::open, Device::file, impl->name,
                            [&] { return ::open(name, flags | O_NONBLOCK, 0666); });
    if (fd < 0) return nullptr;
    // The checks look at the open descriptor, not the name, so what they judge is what will be
    // used.
    struct stat st {};
    int refused = 0;
    if (fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = EISDIR;
    else if (impl->readable && !S_ISREG(st.st_mode))
        refused = EINVAL;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = errno;
    if (refused) {
        ::close(fd);
        // The close above may change errno, so the reason for refusing is set after it.
        errno = refused;
        return nullptr;
    }
    impl->fd = fd;
    impl->regular = S_ISREG(st.st_mode);
    return std::unique_ptr<File>(new File(std::move(impl)));
}

int File::descriptor() const {
    return impl_->fd;
}

// A partial last item is consumed and stored but not counted: 10 bytes left, read in items of 4,
// give 2.
size_t File::read(void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    const size_t wanted = size * count;
    size_t got = 0;
    while (got < wanted) {
        const int c = impl_->get_char();
        if (c < 0) break;
        bytes[got++] = static_cast<unsigned char>(c);
    }
    return got / size;
}

size_t File::write(const void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    const auto* bytes = static_cast<const char*>(buffer);
    for (size_t i = 0; i < count; ++i)
        if (!impl_->put(bytes + i * size, size)) return i;
    return count;
}

char* File::gets(char* buffer, int n) {
    if (n <= 0) return nullptr;
    const bool had_error = impl_->error;
    int got = 0;
    while (got < n - 1) {
        const int c = impl_->get_char();
        if (c < 0) break;
        buffer[got++] = char(c);
        if (c == '\n') break;
    }
    // Only an error raised during this call counts, and it gives null even when characters were
    // stored. With n of 1 nothing is read and the string is empty.
    if ((got == 0 && n > 1) || (impl_->error && !had_error)) return nullptr;
    buffer[got] = '\0';
    return buffer;
}

int File::puts(const char* text) {
    return impl_->put(text, std::strlen(text)) ? 0 : EOF;
}

// Counts the formatted characters, not the CRs that text mode adds.
int File::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatted(format, args);
    va_end(args);
    return impl_->put(text.data(), text.size()) ? int(text.size()) : -1;
}

int File::seek(long offset, int whence) {
    Impl& f = *impl_;
    if (f.fd < 0) return -1;
    // The system's position may be ahead of the caller's, so a relative move is made absolute: at
    // 100 with 4096 read, a move by 10 goes to 110, not 4106.
    if (whence == SEEK_CUR) {
        const long here = f.position();
        if (here < 0) return -1;
        offset += here;
        whence = SEEK_SET;
    }
    if (!f.out.empty() && !f.flush()) return -1;
    if (lseek(f.fd, offset, whence) < 0) return -1;
    // Dropped only once the seek has worked, so after a failed one the read-ahead still matches
    // the system's position.
    f.in_pos = f.in_len = 0;
    f.eof = false;
    return 0;
}

long File::tell() {
    return impl_->position();
}
bool File::eof() const {
    return impl_->eof;
}
bool File::error() const {
    return impl_->error;
}
bool File::flush() {
    return impl_->fd >= 0 && (impl_->out.empty() || impl_->flush());
}
bool File::close() {
    return impl_->close();
}
std::string File::failure() const {
    return describe(impl_->failure);
}

} // namespace platform

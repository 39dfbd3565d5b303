/*
 * Reads the head of a file and replaces files whole, clearing errno before the first call so that
 * a failure which sets no errno is reported as 0, not with an older value.
 */
#include "files/file_io.h"

#include "platform/dos.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string cause(int error) {
    if (error == 0) return "";
    if (error == EINVAL) return "Not a regular file";
    return std::strerror(error);
}

FileRead read_file_start(const char* name, std::size_t most, const char* mode) {
    // errno is taken at once, before anything else can change it.
    errno = 0;
    auto in = platform::File::open(name, mode);
    if (!in) return {{Reading::not_opened, errno}, {}};
    FileRead read;
    // The buffer is made `most` long for the read and then cut to what arrived, so a shorter file
    // leaves no padding behind.
    read.file.bytes.resize(most);
    read.file.bytes.resize(in->read(read.file.bytes.data(), 1, most));
    // A short read alone is no failure: only the stream's error flag tells one from the end of the
    // file.
    if (in->error() || in->seek(0, SEEK_END) != 0) return {{Reading::failed, errno}, {}};
    const long size = in->tell();
    if (size < 0) return {{Reading::failed, errno}, {}};
    read.file.size = uintmax_t(size);
    return read;
}

WriteResult write_whole_file(const char* name, std::span<const uint8_t> bytes, const char* mode,
                             platform::AtLink at_link) {
    errno = 0;
    auto whole = platform::WholeFile::create(name, mode, at_link);
    if (!whole) return {Written::not_created, errno};
    if (whole->file().write(bytes.data(), 1, bytes.size()) == bytes.size() && whole->commit())
        return {};
    return {Written::failed, errno};
}

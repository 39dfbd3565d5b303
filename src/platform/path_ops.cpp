// Operations on a path: replace, remove, a file's time, whether a directory
// takes new files, and the working directory.
#include "platform/dos.h"

#include "platform/device_error.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using detail::Device;
using detail::retrying;

bool replace_file(const char* source, const char* target) {
    return retrying(
               FileOp::rename, Device::file, source, [&] { return std::rename(source, target); },
               target) == 0;
}

bool remove_file(const char* name) {
    return retrying(FileOp::remove, Device::file, name, [&] { return ::unlink(name); }) == 0;
}

bool file_mtime(const char* name, int64_t& mtime) {
    struct stat st {};
    if (stat(name, &st) != 0) return false;
    mtime = st.st_mtime;
    return true;
}

bool directory_writable(const char* dir) {
    const char* path = dir && *dir ? dir : ".";
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) == 0;
}

bool get_cwd(std::string& path) {
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    path = buffer.data();
    return true;
}

int change_dir(const char* path) {
    return path && ::chdir(path) == 0 ? 0 : -1;
}

} // namespace platform

/*
 * Sorts a path by one stat() call: ENOENT, which a dangling link gives too, means missing, while
 * other failures hand their errno back.
 */
#include "platform/file_kind.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

FileKind file_kind(const std::string& path, int& error) {
    struct stat st;
    error = 0;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return FileKind::missing;
        error = errno;
        return FileKind::unknown;
    }
    if (S_ISREG(st.st_mode)) return FileKind::regular;
    if (S_ISDIR(st.st_mode)) return FileKind::directory;
    return FileKind::other;
}

} // namespace platform

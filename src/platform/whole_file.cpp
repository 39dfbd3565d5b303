#include "platform/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The name the new file takes: the target's, or that of the file a link
// there leads to when it is to be followed. False with errno set when it
// leads nowhere.
bool destination(const char* target, AtLink at_link, std::string& path) {
    path = target;
    struct stat st {};
    if (at_link == AtLink::replace || lstat(target, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (at_link == AtLink::follow_own && st.st_uid != geteuid()) return true;
    char* real = realpath(target, nullptr);
    if (!real) return false;
    path = real;
    std::free(real);
    return true;
}

// Clears the way for the temporary. Only a name that is there is unlinked:
// a read-only disk answers EROFS even for a missing one, and the user would
// meet the write-protected dialog twice for one write. False with errno set
// when the name stays taken.
bool clear_temporary(const std::string& temp, AtTemporary at_temporary) {
    struct stat st {};
    if (lstat(temp.c_str(), &st) != 0) return true;
    if (at_temporary == AtTemporary::leave) {
        errno = EEXIST;
        return false;
    }
    return remove_file(temp.c_str());
}

} // namespace

// "dir/a.txt" gives "dir/.a.txt.tmp"; without a slash base is 0 and the name stays in the current
// directory.
std::string WholeFile::temporary_name(const std::string& target) {
    const size_t slash = target.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, base) + "." + target.substr(base) + ".tmp";
}

WholeFile::WholeFile(std::string target, std::string temp, std::unique_ptr<File> file)
    : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(file)) {
    struct stat st {};
    if (fstat(file_->descriptor(), &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
}

std::unique_ptr<WholeFile> WholeFile::create(const char* target, const char* mode, AtLink at_link,
                                             AtTemporary at_temporary) {
    if (!target || !*target || !mode || mode[0] != 'w' || std::strchr(mode, '+')) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path;
    if (!destination(target, at_link, path)) return nullptr;
    const std::string temp = temporary_name(path);
    if (!clear_temporary(temp, at_temporary)) return nullptr;
    const std::string exclusive = std::string(mode) + "x";
    auto file = File::open(temp.c_str(), exclusive.c_str());
    if (!file) return nullptr;
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(file->descriptor(), old.st_mode & 07777);
    return std::unique_ptr<WholeFile>(new WholeFile(path, temp, std::move(file)));
}

bool WholeFile::still_ours() const {
    struct stat st {};
    return lstat(temp_.c_str(), &st) == 0 && uint64_t(st.st_dev) == dev_ &&
           uint64_t(st.st_ino) == ino_;
}

void WholeFile::discard() {
    if (file_) file_->close();
    file_.reset();
    // Another writer of the same target may hold the name by now.
    if (still_ours()) remove_file(temp_.c_str());
}

bool WholeFile::commit() {
    if (!file_) return false;
    const bool closed = file_->close();
    if (closed && !still_ours()) {
        discard();
        errno = EEXIST;
        return false;
    }
    if (!closed || !replace_file(temp_.c_str(), target_.c_str())) {
        const int err = errno;
        discard();
        errno = err;
        return false;
    }
    file_.reset();
    return true;
}

WholeFile::~WholeFile() {
    if (file_) discard();
}

} // namespace platform

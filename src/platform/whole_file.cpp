/*
 * Builds a replacement file beside its target and swaps it in by rename. create opens the
 * temporary, and the constructor records its device and inode; commit then closes it, checks that
 * the name still leads to that same file, and renames it. As long as file_ is set the work counts
 * as uncommitted, so the destructor discards it.
 */
#include "platform/whole_file.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

std::unique_ptr<WholeFile> WholeFile::create(const char* target, const char* mode) {
    if (!target || !*target || !mode || mode[0] != 'w' || std::strchr(mode, '+')) return nullptr;
    const std::string temp = temporary_name(target);
    remove_file(temp.c_str());
    const std::string exclusive = std::string(mode) + "x";
    auto file = File::open(temp.c_str(), exclusive.c_str());
    if (!file) return nullptr;
    struct stat old {};
    // lstat does not follow a symbolic link, so a target that is one lends no permissions.
    if (lstat(target, &old) == 0 && S_ISREG(old.st_mode))
        fchmod(file->descriptor(), old.st_mode & 07777);
    return std::unique_ptr<WholeFile>(new WholeFile(target, temp, std::move(file)));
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
    // The order matters: a failed close stops here, before the old target is touched.
    if (!closed || !still_ours() || !replace_file(temp_.c_str(), target_.c_str())) {
        discard();
        return false;
    }
    // With file_ empty the destructor leaves everything alone.
    file_.reset();
    return true;
}

WholeFile::~WholeFile() {
    if (file_) discard();
}

} // namespace platform

// A file replaced only whole: written under a temporary name beside the
// target, then renamed over it, so that the target is always either the
// old file or the new one, complete.
//
// The temporary has one fixed name for each target, ".NAME.tmp" in the
// target's directory. Whatever already has that name is unlinked first,
// unless the writer would rather leave it to another writer (a link is
// removed, never followed, and a temporary left by a killed save goes, so
// none pile up); then the writer creates the name itself with
// O_CREAT | O_EXCL | O_NOFOLLOW, so that nothing planted there is ever
// written through. The new file keeps the permissions of the regular file
// it replaces; a new one gets 0666 less the umask.
//
// A symbolic link at the target's name is replaced by the new file unless
// the writer asks for it to be followed; a followed link has the file it
// leads to replaced, with the temporary in that file's own directory.
#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a symbolic link at the target's name means to the writer.
enum class AtLink {
    replace,    // the link goes, the new file takes its name (names the program chose)
    follow,     // the file it leads to is replaced (a name the user gave)
    follow_own, // followed when the link belongs to the user running the program
};

// Whether a temporary already at the name is removed as a killed save's, or
// left to the other writer that may still be making it.
enum class AtTemporary { remove, leave };

class WholeFile {
  public:
    // Starts the new file, in File::open's "wb" or "w" mode. nullptr with
    // errno set when the temporary cannot be created (EEXIST for one that
    // is left); nothing but that name was touched. A link followed that
    // leads nowhere or round in a loop fails with its ENOENT or ELOOP.
    static std::unique_ptr<WholeFile> create(const char* target, const char* mode = "wb",
                                             AtLink at_link = AtLink::replace,
                                             AtTemporary at_temporary = AtTemporary::remove);
    ~WholeFile(); // a file not committed is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    File& file() { return *file_; }
    // Flushes the file to the disk and renames it over the target. On
    // failure the temporary is removed and the target is as it was; errno
    // is EEXIST when another writer has taken the temporary's name meanwhile.
    bool commit();

    static std::string temporary_name(const std::string& target);

  private:
    WholeFile(std::string target, std::string temp, std::unique_ptr<File> file);
    bool still_ours() const; // the temporary's name still holds the file written
    void discard();

    std::string target_, temp_;
    std::unique_ptr<File> file_;
    uint64_t dev_ = 0, ino_ = 0; // the temporary's file
};

} // namespace platform

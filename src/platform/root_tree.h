// A system's file tree read under a root directory ("/" for this machine, or
// another system's image, or a small fake tree in a test). Every path is
// taken inside the root: a symbolic link met on the way is followed as text
// within the root (an absolute target starts again at the root, ".." stops
// at it), never out of it. Files are opened without blocking and without
// following a last link, checked to be regular files, and read only as far
// as a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TreeEntry {
    enum Kind { other, regular, directory, link, char_device } kind = other;
    uint32_t uid = 0, gid = 0;
    uint32_t mode = 0;                     // permission bits, 07777
    uint32_t dev_major = 0, dev_minor = 0; // the file system holding the entry
    uint64_t inode = 0;
};

class RootTree {
  public:
    explicit RootTree(std::string root); // "" is taken as "/"

    const std::string& root() const { return root_; }

    // The path inside the root with every link on it followed within the
    // root: "/sys/class/tty/ttyUSB0/device" -> "/sys/devices/.../ttyUSB0".
    // nullopt when a link loop or too deep a chain stops it.
    std::optional<std::string> resolve(const std::string& path) const;
    // The names in a directory (no "." or ".."); empty when it cannot be read.
    std::vector<std::string> list(const std::string& dir) const;
    // The entry itself, a link not followed.
    std::optional<TreeEntry> entry(const std::string& path) const;
    // The text of a link, as it stands; nullopt when `path` is no link or
    // cannot be read (another user's /proc/PID/fd).
    std::optional<std::string> link_text(const std::string& path) const;
    // A regular file's bytes, at most `limit` of them: the last `limit` when
    // the file is longer (a log's newest lines). nullopt when it is missing,
    // unreadable or no regular file.
    std::optional<std::string> read(const std::string& path, size_t limit = 65536) const;
    // The kernel's messages from /dev/kmsg under the root, as dmesg shows
    // them, the newest `most` of them; nullopt when this user may not read
    // them. A regular file there (a fake tree) holds its records a line each.
    std::optional<std::vector<std::string>> kernel_messages(size_t most) const;

  private:
    std::string host_path(const std::string& inside) const; // the path to open
    // The parent resolved and the last name kept: where a link itself is.
    std::optional<std::string> resolve_parent(const std::string& path) const;

    std::string root_;
};

} // namespace platform

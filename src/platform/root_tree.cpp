/*
 * Reads files, directories, links and kernel messages beneath a root directory, following symbolic
 * links itself as text so that an absolute target starts again at that root. A caller's path goes
 * through resolve when the final target is wanted, or through resolve_parent when the last name
 * itself is; host_path then puts the root in front for the system call. read and kernel_messages
 * look at the file type before opening and again on the descriptor, since the entry can change in
 * between. Nothing is cached but the root, so each call resolves afresh.
 */
#include "platform/root_tree.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links on one path as the kernel follows.
constexpr int most_links = 40;

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing. "." and ".." are
// kept, because what ".." means depends on the links before it.
std::deque<std::string> components(const std::string& path) {
    std::deque<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& p : parts)
        path += "/" + p;
    return path.empty() ? "/" : path;
}

std::optional<std::string> read_link(const std::string& host) {
    char text[4096];
    const ssize_t n = readlink(host.c_str(), text, sizeof text);
    // readlink neither ends the text with a null nor reports that it was cut, so a completely
    // filled buffer counts as failure; the longest text accepted is 4095 bytes.
    if (n < 0 || size_t(n) >= sizeof text) return std::nullopt;
    return std::string(text, size_t(n));
}

// Whether the file may be opened at all: opening a serial device raises its
// DTR, so nothing but a regular file (or the kernel's log device, 1:11) is
// opened, whatever a link in the tree pointed at. Checked again on the
// descriptor once it is open.
bool may_open(const std::string& host, bool kernel_log) {
    struct stat st {};
    // lstat, not stat: a link still standing at the end of the path is neither type accepted below
    // and is refused.
    if (lstat(host.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return true;
    return kernel_log && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 11;
}

} // namespace

RootTree::RootTree(std::string root) {
    // Trailing slashes go, so "/mnt/img//" becomes "/mnt/img" and host_path can append a path that
    // begins with a slash. An empty or all-slash root has no last character to find and becomes
    // "/".
    const size_t last = root.find_last_not_of('/');
    root_ = last == std::string::npos ? std::string(1, '/') : root.substr(0, last + 1);
}

std::string RootTree::host_path(const std::string& inside) const {
    return root_ == "/" ? inside : root_ + inside;
}

std::optional<std::string> RootTree::resolve(const std::string& path) const {
    std::vector<std::string> done;
    std::deque<std::string> todo = components(path);
    int links = 0;
    while (!todo.empty()) {
        const std::string part = todo.front();
        todo.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (!done.empty()) done.pop_back(); // the root's parent is the root
            continue;
        }
        done.push_back(part);
        const std::optional<std::string> text = read_link(host_path(joined(done)));
        if (!text) continue; // no link (or nothing there): kept as named
        // The count runs over the whole walk, not one name, so a link to itself ends here at the
        // 41st link instead of looping forever.
        if (++links > most_links) return std::nullopt;
        done.pop_back();
        if (!text->empty() && (*text)[0] == '/') done.clear();
        std::deque<std::string> target = components(*text);
        todo.insert(todo.begin(), target.begin(), target.end());
    }
    return joined(done);
}

std::optional<std::string> RootTree::resolve_parent(const std::string& path) const {
    std::deque<std::string> parts = components(path);
    if (parts.empty()) return "/";
    const std::string last = parts.back();
    // These name no entry that could itself be a link, so the whole path is resolved.
    if (last == "." || last == "..") return resolve(path);
    parts.pop_back();
    std::string parent;
    for (const std::string& p : parts)
        parent += "/" + p;
    const std::optional<std::string> dir = resolve(parent.empty() ? "/" : parent);
    if (!dir) return std::nullopt;
    // A parent of "/" is written as nothing, so "/dev" comes back as "/dev" and not "//dev".
    return (*dir == "/" ? "" : *dir) + "/" + last;
}

std::vector<std::string> RootTree::list(const std::string& dir) const {
    std::vector<std::string> names;
    const std::optional<std::string> inside = resolve(dir);
    if (!inside) return names;
    DIR* d = opendir(host_path(*inside).c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry. The names stay in the
        // directory's own order, unsorted.
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

std::optional<TreeEntry> RootTree::entry(const std::string& path) const {
    const std::optional<std::string> inside = resolve_parent(path);
    if (!inside) return std::nullopt;
    struct stat st {};
    if (lstat(host_path(*inside).c_str(), &st) != 0) return std::nullopt;
    // Block devices, FIFOs and sockets match no branch below and keep the kind `other`.
    TreeEntry e;
    if (S_ISREG(st.st_mode))
        e.kind = TreeEntry::regular;
    else if (S_ISDIR(st.st_mode))
        e.kind = TreeEntry::directory;
    else if (S_ISLNK(st.st_mode))
        e.kind = TreeEntry::link;
    else if (S_ISCHR(st.st_mode))
        e.kind = TreeEntry::char_device;
    e.uid = st.st_uid;
    e.gid = st.st_gid;
    e.mode = st.st_mode & 07777;
    // st_dev, not st_rdev: for a device node these are the numbers of the file system it lies on,
    // not its own.
    e.dev_major = major(st.st_dev);
    e.dev_minor = minor(st.st_dev);
    e.inode = st.st_ino;
    return e;
}

std::optional<std::string> RootTree::link_text(const std::string& path) const {
    const std::optional<std::string> inside = resolve_parent(path);
    if (!inside) return std::nullopt;
    return read_link(host_path(*inside));
}

std::optional<std::string> RootTree::read(const std::string& path, size_t limit) const {
    const std::optional<std::string> inside = resolve(path);
    if (!inside || !may_open(host_path(*inside), false)) return std::nullopt;
    const int fd = ::open(host_path(*inside).c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A long log is read from its end: the newest lines are the ones wanted.
        if (uintmax_t(st.st_size) > limit) lseek(fd, off_t(st.st_size) - off_t(limit), SEEK_SET);
        bytes.emplace();
        char chunk[4096];
        // Reads until the end or the limit rather than trusting st_size: files under /proc report
        // size 0 yet hold text, and give their first `limit` bytes. An empty file gives an empty
        // string, not nullopt.
        while (bytes->size() < limit) {
            const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes->size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // A failure midway drops what was gathered, so a partial read is not taken for the
                // whole.
                bytes.reset();
                break;
            }
            if (n == 0) break;
            bytes->append(chunk, size_t(n));
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<std::vector<std::string>> RootTree::kernel_messages(size_t most) const {
    const std::optional<std::string> inside = resolve("/dev/kmsg");
    if (!inside || !may_open(host_path(*inside), true)) return std::nullopt;
    const int fd = ::open(host_path(*inside).c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::string>> messages;
    // A record: "prio,seq,time,flags;text", then continuation lines.
    const auto keep = [&](std::string_view record) {
        // Only the first line counts: "6,12,345,-;usb found" followed by a continuation line gives
        // "usb found". `messages` must already hold a vector when this runs.
        record = record.substr(0, record.find('\n'));
        const size_t semicolon = record.find(';');
        if (semicolon == std::string_view::npos) return;
        messages->emplace_back(record.substr(semicolon + 1));
        // The oldest message goes as soon as there is one too many, so at most `most` remain, and
        // none when it is 0.
        if (messages->size() > most) messages->erase(messages->begin());
    };
    if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
        minor(st.st_rdev) == 11) {
        messages.emplace();
        // One record a read; the end of the buffer answers EAGAIN. A bound
        // on the records keeps a flood from holding the reader.
        char record[8192];
        for (int n = 0; n < 1'000'000; ++n) {
            const ssize_t got = ::read(fd, record, sizeof record);
            if (got < 0 && errno == EPIPE) continue; // overwritten while reading
            if (got < 0 && errno == EINTR) continue;
            // An error on the first read means no access and gives nullopt; a later one keeps the
            // messages so far. EAGAIN at once leaves an empty list.
            if (got < 0 && errno != EAGAIN && n == 0) messages.reset();
            if (got <= 0) break;
            keep(std::string_view(record, size_t(got)));
        }
    } else if (S_ISREG(st.st_mode)) {
        ::close(fd);
        // read opens the path anew and returns at most the last 1048576 bytes, so the first line
        // may be cut.
        const std::optional<std::string> text = read("/dev/kmsg", 1 << 20);
        if (!text) return std::nullopt;
        messages.emplace();
        size_t at = 0;
        while (at < text->size()) {
            const size_t end = std::min(text->find('\n', at), text->size());
            keep(std::string_view(*text).substr(at, end - at));
            at = end + 1;
        }
        // Returns here because the descriptor is already closed; going on would close that number
        // a second time.
        return messages;
    }
    ::close(fd);
    return messages;
}

} // namespace platform

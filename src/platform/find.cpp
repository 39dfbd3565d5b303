#include "platform/dos.h"

#include "platform/device_error.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// DOS folds the case of ASCII letters only, as the "C" locale the program
// runs in does; done here without a library call, as it is done for every
// name of a long directory.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_letter(char a, char b) {
    return ascii_lower(a) == ascii_lower(b);
}

// `*` takes any run of characters, `?` exactly one.
bool glob(std::string_view p, std::string_view n) {
    constexpr size_t none = std::string_view::npos;
    size_t pi = 0, ni = 0, star = none, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && (p[pi] == '?' || same_letter(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != none) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// DOS date and time words; DOS counts years from 1980 to 2107 only.
void pack_time(time_t when, FindData& found) {
    tm local{};
    if (!localtime_r(&when, &local)) return;
    int year = local.tm_year + 1900;
    if (year < 1980) {
        found.wr_date = 1 << 5 | 1;
        found.wr_time = 0;
        return;
    }
    if (year > 2107) {
        year = 2107;
        local = tm{};
        local.tm_mon = 11;
        local.tm_mday = 31;
        local.tm_hour = 23;
        local.tm_min = 59;
        local.tm_sec = 59;
    }
    found.wr_date = uint16_t((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    found.wr_time = uint16_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

// The bits a name alone gives: hidden for a leading dot ("." and ".."
// are not hidden).
uint8_t name_bits(std::string_view name) {
    return name.starts_with('.') && name != ".." ? attr_hidden : 0;
}

// Lists only what the program can use: directories and regular files. The
// directory's own word on the kind serves where it gives one.
bool add_kind(int dir_fd, const char* name, unsigned char type, uint8_t& attrib) {
    if (type == DT_DIR) {
        attrib |= attr_directory;
        return true;
    }
    if (type == DT_REG) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st {};
    if (fstatat(dir_fd, name, &st, 0) != 0) return false;
    if (S_ISDIR(st.st_mode))
        attrib |= attr_directory;
    else if (!S_ISREG(st.st_mode))
        return false;
    return true;
}

// Size, time and the read-only bit of what `st` describes; false when it is
// no longer of the kind `found` was found as.
bool add_details(const struct stat& st, FindData& found) {
    if (S_ISDIR(st.st_mode) != ((found.attrib & attr_directory) != 0)) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    if (!(st.st_mode & S_IWUSR)) found.attrib |= attr_readonly;
    found.size = st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(st.st_size);
    pack_time(st.st_mtime, found);
    return true;
}

bool add_details_at(int dir_fd, FindData& found) {
    struct stat st {};
    return fstatat(dir_fd, found.name.c_str(), &st, 0) == 0 && add_details(st, found);
}

// As DOS: an entry marked hidden, system or directory is found only when
// the mask holds each of those marks.
bool wanted(uint8_t attrib, uint8_t mask) {
    const uint8_t special = attrib & (attr_hidden | attr_system | attr_directory);
    return (special & ~mask) == 0;
}

} // namespace

NamePattern::NamePattern(std::string pattern) : pattern_(std::move(pattern)) {
    const size_t len = pattern_.size();
    if (pattern_ == "*.*") {
        // Every name matches "*.*", with a dot or without one.
        kind_ = Kind::everything;
    } else if (len > 0 && pattern_[0] == '*' &&
               pattern_.find_first_of("*?", 1) == std::string::npos) {
        // A star and a plain tail ("*.ch", the usual pattern) asks only how
        // the name ends: no need to try the star at every place.
        kind_ = Kind::tail;
        tail_ = pattern_.substr(1);
    } else {
        kind_ = Kind::general;
        // "NAME.*" also finds "NAME" without an extension.
        if (len >= 2 && pattern_.ends_with(".*")) stem_ = pattern_.substr(0, len - 2);
    }
}

bool NamePattern::matches(std::string_view name) const {
    switch (kind_) {
    case Kind::everything:
        return true;
    case Kind::tail: {
        if (name.size() < tail_.size()) return false;
        const std::string_view end = name.substr(name.size() - tail_.size());
        for (size_t i = 0; i < tail_.size(); ++i)
            if (!same_letter(tail_[i], end[i])) return false;
        return true;
    }
    case Kind::general:
        break;
    }
    if (glob(pattern_, name)) return true;
    return !stem_.empty() && name.find('.') == std::string_view::npos && glob(stem_, name);
}

struct Finder::Impl {
    std::vector<FindData> found; // found already, handed out from `next`
    size_t next = 0;
    // A search by names only goes on reading the directory as it is asked,
    // as many entries a call as the buffer holds.
    int dir = -1;
    std::vector<char> entries;
    size_t at = 0, filled = 0;
    NamePattern pattern{""};
    uint8_t mask = 0;

    ~Impl() { close(); }
    void close() {
        if (dir >= 0) ::close(dir);
        dir = -1;
        at = filled = 0;
    }
    // The next entry of the open directory that the search wants; its name
    // stays in the buffer.
    bool read(FoundName& entry) {
        constexpr size_t name_at = offsetof(dirent64, d_name);
        while (dir >= 0) {
            if (at == filled) {
                const ssize_t got = getdents64(dir, entries.data(), entries.size());
                if (got <= 0) {
                    close();
                    break;
                }
                at = 0;
                filled = size_t(got);
            }
            const auto* e = reinterpret_cast<const dirent64*>(entries.data() + at);
            // The kernel's records; one that does not fit, or a name
            // without its end, ends the search.
            if (filled - at < name_at || e->d_reclen <= name_at || e->d_reclen > filled - at) {
                close();
                break;
            }
            const size_t room = e->d_reclen - name_at;
            const std::string_view name(e->d_name, strnlen(e->d_name, room));
            if (name.size() == room) {
                close();
                break;
            }
            at += e->d_reclen;
            if (name == "." || name == ".." || !pattern.matches(name)) continue;
            uint8_t attrib = name_bits(name);
            if (add_kind(dir, e->d_name, e->d_type, attrib) && wanted(attrib, mask)) {
                entry = FoundName{name, attrib};
                return true;
            }
        }
        return false;
    }
    // Opens the directory of `pattern`'s search and puts ".." first where
    // it belongs; false when the directory cannot be read.
    bool start(const char* pattern, uint8_t attrib_mask, bool details);
};

bool Finder::Impl::start(const char* search, uint8_t attrib_mask, bool details) {
    close();
    found.clear();
    next = 0;
    const char* slash = std::strrchr(search, '/');
    std::string dir_name = ".";
    const char* name_pattern = search;
    if (slash) {
        dir_name = slash == search ? "/" : std::string(search, slash);
        name_pattern = slash + 1;
    }
    if (*name_pattern == '\0') return false;

    if (detail::retrying(FileOp::open, detail::Device::file, dir_name, [&] {
            dir = ::open(dir_name.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            return dir;
        }) < 0)
        return false;
    // 64 KiB take some two thousand entries: a long directory is read in
    // few calls.
    entries.resize(64 * 1024);
    pattern = NamePattern(name_pattern);
    mask = attrib_mask;

    // ".." leads up from any directory but the root; DOS lists it first.
    char* real = realpath(dir_name.c_str(), nullptr);
    const bool root = real && std::strcmp(real, "/") == 0;
    std::free(real);
    FindData up{"..", attr_directory};
    if (!root && (attrib_mask & attr_directory) && pattern.matches("..") &&
        (!details || add_details_at(dir, up)))
        found.push_back(std::move(up));
    return true;
}

Finder::Finder() : impl_(std::make_unique<Impl>()) {}
Finder::~Finder() = default;

bool Finder::first(const char* pattern, uint8_t attrib_mask, FindData& found) {
    Impl& impl = *impl_;
    if (!impl.start(pattern, attrib_mask, true)) return false;
    std::vector<FindData> entries;
    for (FoundName entry; impl.read(entry);) {
        FindData whole{std::string(entry.name), entry.attrib};
        if (add_details_at(impl.dir, whole)) entries.push_back(std::move(whole));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    for (auto& e : entries)
        impl.found.push_back(std::move(e));
    return next(found);
}

bool Finder::next(FindData& found) {
    Impl& impl = *impl_;
    if (impl.next < impl.found.size()) {
        found = std::move(impl.found[impl.next++]);
        return true;
    }
    // A full search has read its directory whole and closed it already.
    return false;
}

bool Finder::first(const char* pattern, uint8_t attrib_mask, FoundName& found) {
    return impl_->start(pattern, attrib_mask, false) && next(found);
}

bool Finder::next(FoundName& found) {
    Impl& impl = *impl_;
    if (impl.next < impl.found.size()) {
        const FindData& kept = impl.found[impl.next++];
        found = FoundName{kept.name, kept.attrib};
        return true;
    }
    return impl.read(found);
}

bool add_details(const char* path, FindData& found) {
    struct stat st {};
    return stat(path, &st) == 0 && add_details(st, found);
}

} // namespace platform

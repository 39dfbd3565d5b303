#include "platform/dos.h"

#include "platform/device_error.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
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
bool glob(const char* p, const char* n) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p && (*p == '?' || same_letter(*p, *n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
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
uint8_t name_bits(const char* name) {
    return name[0] == '.' && std::strcmp(name, "..") != 0 ? attr_hidden : 0;
}

// Size, time and the read-only bit of what `st` describes.
void add_details(const struct stat& st, FindData& found) {
    if (!(st.st_mode & S_IWUSR)) found.attrib |= attr_readonly;
    found.size = st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(st.st_size);
    pack_time(st.st_mtime, found);
}

// Lists only what the program can use: directories and regular files.
// With `details` false the directory's own word on the kind serves where
// it gives one, and size and time stay 0.
bool describe(int dir_fd, const char* name, unsigned char type, bool details, FindData& found) {
    found = FindData{};
    found.name = name;
    found.attrib = name_bits(name);
    if (!details && (type == DT_DIR || type == DT_REG)) {
        if (type == DT_DIR) found.attrib |= attr_directory;
        return true;
    }
    if (!details && type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st {};
    if (fstatat(dir_fd, name, &st, 0) != 0) return false;
    if (S_ISDIR(st.st_mode))
        found.attrib |= attr_directory;
    else if (!S_ISREG(st.st_mode))
        return false;
    if (details) add_details(st, found);
    return true;
}

// As DOS: an entry marked hidden, system or directory is found only when
// the mask holds each of those marks.
bool wanted(uint8_t attrib, uint8_t mask) {
    const uint8_t special = attrib & (attr_hidden | attr_system | attr_directory);
    return (special & ~mask) == 0;
}

} // namespace

bool pattern_matches(const char* pattern, const char* name) {
    // Every name matches "*.*", with a dot or (below) without one.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    // A star and a plain tail ("*.ch", the usual pattern) asks only how the
    // name ends: no need to try the star at every place.
    if (pattern[0] == '*' && !std::strpbrk(pattern + 1, "*?")) {
        const size_t tail = std::strlen(pattern + 1), length = std::strlen(name);
        if (length < tail) return false;
        for (size_t i = 0; i < tail; ++i)
            if (!same_letter(pattern[1 + i], name[length - tail + i])) return false;
        return true;
    }
    if (glob(pattern, name)) return true;
    // "NAME.*" also finds "NAME" without an extension, so "*.*" finds all.
    const size_t len = std::strlen(pattern);
    if (len >= 2 && std::strcmp(pattern + len - 2, ".*") == 0 && !std::strchr(name, '.')) {
        const std::string stem(pattern, len - 2);
        return glob(stem.c_str(), name);
    }
    return false;
}

struct Finder::Impl {
    std::vector<FindData> found; // found already, handed out from `next`
    size_t next = 0;
    // A search by names only goes on reading the directory as it is asked.
    DIR* dir = nullptr;
    std::string name_pattern;
    uint8_t mask = 0;

    ~Impl() { close(); }
    void close() {
        if (dir) closedir(dir);
        dir = nullptr;
    }
    // The next entry of the open directory that the search wants.
    bool read(FindData& entry, bool details) {
        while (dir) {
            const dirent* e = readdir(dir);
            if (!e) {
                close();
                break;
            }
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!pattern_matches(name_pattern.c_str(), name)) continue;
            if (describe(dirfd(dir), name, e->d_type, details, entry) && wanted(entry.attrib, mask))
                return true;
        }
        return false;
    }
};

Finder::Finder() : impl_(std::make_unique<Impl>()) {}
Finder::~Finder() = default;

bool Finder::first(const char* pattern, uint8_t attrib_mask, FindData& found, FindDetail detail) {
    Impl& impl = *impl_;
    impl.close();
    impl.found.clear();
    impl.next = 0;
    const char* slash = std::strrchr(pattern, '/');
    std::string dir = ".";
    const char* name_pattern = pattern;
    if (slash) {
        dir = slash == pattern ? "/" : std::string(pattern, slash);
        name_pattern = slash + 1;
    }
    if (*name_pattern == '\0') return false;

    if (detail::retrying(FileOp::open, detail::Device::file, dir, [&] {
            impl.dir = opendir(dir.c_str());
            return impl.dir ? 0 : -1;
        }) != 0)
        return false;
    impl.name_pattern = name_pattern;
    impl.mask = attrib_mask;
    const bool details = detail == FindDetail::full;

    // ".." leads up from any directory but the root; DOS lists it first.
    char* real = realpath(dir.c_str(), nullptr);
    const bool root = real && std::strcmp(real, "/") == 0;
    std::free(real);
    FindData up;
    if (!root && (attrib_mask & attr_directory) && pattern_matches(name_pattern, "..") &&
        describe(dirfd(impl.dir), "..", DT_DIR, details, up))
        impl.found.push_back(std::move(up));

    if (details) {
        std::vector<FindData> entries;
        for (FindData entry; impl.read(entry, true);)
            entries.push_back(std::move(entry));
        std::sort(entries.begin(), entries.end(),
                  [](const FindData& a, const FindData& b) { return a.name < b.name; });
        for (auto& e : entries)
            impl.found.push_back(std::move(e));
    }
    return next(found);
}

bool Finder::next(FindData& found) {
    Impl& impl = *impl_;
    if (impl.next < impl.found.size()) {
        found = std::move(impl.found[impl.next++]);
        return true;
    }
    // A full search has read its directory whole and closed it already.
    return impl.read(found, false);
}

bool add_details(const char* path, FindData& found) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    if (S_ISDIR(st.st_mode) != ((found.attrib & attr_directory) != 0)) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    add_details(st, found);
    return true;
}

} // namespace platform

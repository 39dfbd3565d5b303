#include "files/directory.h"

#include "platform/dos.h"

#include <algorithm>
#include <cstring>

bool DirEntry::is_dir() const {
    return (attrib & platform::attr_directory) != 0;
}

bool Directory::compare(const DirEntry& a, const DirEntry& b) {
    // char_traits<char> compares as unsigned char: by character code.
    return a.name < b.name;
}

namespace {

DirEntry from_found(const platform::FindData& f) {
    return DirEntry{f.attrib, f.wr_time, f.wr_date, f.size, f.name};
}

bool fits(const platform::FindData& f) {
    return f.name.size() <= size_t(Directory::max_name);
}

} // namespace

void Directory::read(const char* pattern, uint8_t attrib) {
    count = 0;
    platform::Finder finder;
    platform::FindData found;
    for (bool more = finder.first("*.*", platform::attr_directory, found);
         more && count < max_entries; more = finder.next(found))
        if ((found.attrib & platform::attr_directory) && found.name != "." && fits(found))
            entry[count++] = from_found(found);
    const int dirs = count;
    std::sort(entry.begin(), entry.begin() + dirs, compare);

    for (bool more = finder.first(pattern, attrib, found); more && count < max_entries;
         more = finder.next(found))
        if (!(found.attrib & platform::attr_directory) && fits(found))
            entry[count++] = from_found(found);
    std::sort(entry.begin() + dirs, entry.begin() + count, compare);
}

bool file_exists(const char* name) {
    if (!name || !*name) return false;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    platform::Finder finder;
    platform::FindData found;
    for (bool more = finder.first(name, platform::attr_hidden | platform::attr_system, found); more;
         more = finder.next(found))
        if (!(found.attrib & platform::attr_directory) && found.name == base) return true;
    return false;
}

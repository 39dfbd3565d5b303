#include "files/directory.h"

#include "platform/dos.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

bool DirEntry::is_dir() const {
    return (attrib & platform::attr_directory) != 0;
}

bool Directory::compare(const DirEntry& a, const DirEntry& b) {
    // char_traits<char> compares as unsigned char: by character code.
    return a.name < b.name;
}

namespace {

DirEntry from_found(platform::FindData&& f) {
    return DirEntry{f.attrib, f.wr_time, f.wr_date, f.size, std::move(f.name)};
}

// A directory is listed unless it is hidden or a system directory, as a
// search with the directory bit alone finds them.
bool listed_dir(const platform::FindData& f) {
    const uint8_t marks = platform::attr_hidden | platform::attr_system;
    return (f.attrib & platform::attr_directory) && !(f.attrib & marks) && f.name != ".";
}

} // namespace

void Directory::read(const char* pattern, uint8_t attrib) {
    std::vector<platform::FindData> dirs, files;
    too_long = 0;
    const auto keep = [this](platform::FindData& found, std::vector<platform::FindData>& into) {
        if (found.name.size() > size_t(max_name))
            ++too_long;
        else
            into.push_back(std::move(found));
    };
    // The searches give names and kinds only; sizes and times are looked up
    // for the entries kept, so a long directory lists quickly.
    platform::Finder finder;
    platform::FindData found;
    const auto names = platform::FindDetail::names;
    // A pattern for the working directory is matched during the one walk
    // that finds the directories; a pattern with a path has its own search.
    const char* slash = std::strrchr(pattern, '/');
    const uint8_t mask = uint8_t(platform::attr_directory | (slash ? 0 : attrib));
    for (bool more = finder.first("*.*", mask, found, names); more; more = finder.next(found)) {
        if (listed_dir(found))
            keep(found, dirs);
        else if (!slash && !(found.attrib & platform::attr_directory) &&
                 platform::pattern_matches(pattern, found.name.c_str()))
            keep(found, files);
    }
    if (slash)
        for (bool more = finder.first(pattern, attrib, found, names); more;
             more = finder.next(found))
            if (!(found.attrib & platform::attr_directory)) keep(found, files);
    const auto by_name = [](const platform::FindData& a, const platform::FindData& b) {
        return a.name < b.name;
    };
    std::sort(dirs.begin(), dirs.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);

    const size_t total = dirs.size() + files.size();
    not_listed = int(total - std::min(total, size_t(max_entries)));
    const std::string files_dir = slash ? std::string(pattern, size_t(slash - pattern + 1)) : "";
    entry.clear();
    entry.reserve(std::min(total, size_t(max_entries)));
    const auto add = [this](platform::FindData& f, const std::string& path) {
        // An entry gone since the search is no entry.
        if (entry.size() < size_t(max_entries) && platform::add_details(path.c_str(), f))
            entry.push_back(from_found(std::move(f)));
    };
    for (platform::FindData& d : dirs)
        add(d, d.name);
    for (platform::FindData& f : files)
        add(f, files_dir + f.name);
    count = int16_t(entry.size());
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

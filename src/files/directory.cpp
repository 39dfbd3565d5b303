#include "files/directory.h"

#include "platform/dos.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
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

bool is_dir(uint8_t attrib) {
    return (attrib & platform::attr_directory) != 0;
}

// A directory is listed unless it is hidden or a system directory, as a
// search with the directory bit alone finds them.
bool listed_dir(const platform::FoundName& f) {
    const uint8_t marks = platform::attr_hidden | platform::attr_system;
    return is_dir(f.attrib) && !(f.attrib & marks) && f.name != ".";
}

// The list's order: directories first, each group by name.
// char_traits<char> compares as unsigned char: by character code.
bool list_order(uint8_t a_attrib, std::string_view a, uint8_t b_attrib, std::string_view b) {
    if (is_dir(a_attrib) != is_dir(b_attrib)) return is_dir(a_attrib);
    return a < b;
}

bool kept_order(const platform::FindData& a, const platform::FindData& b) {
    return list_order(a.attrib, a.name, b.attrib, b.name);
}

} // namespace

void Directory::read(const char* pattern, uint8_t attrib, int limit) {
    too_long = 0;
    // Only the first `limit` in the list's order are kept, however long the
    // directory: a heap with the last of them on top, which a name that
    // comes before it replaces; sorted once at the end. A name is copied
    // only when it goes into the heap.
    const size_t keep_at_most = size_t(std::max(limit, 0));
    std::vector<platform::FindData> kept;
    kept.reserve(std::min(keep_at_most, size_t(max_entries)));
    size_t total = 0;
    const auto offer = [&](const platform::FoundName& found) {
        if (found.name.size() > size_t(max_name)) {
            ++too_long;
            return;
        }
        ++total;
        if (kept.size() < keep_at_most) {
            kept.push_back(platform::FindData{std::string(found.name), found.attrib});
            std::push_heap(kept.begin(), kept.end(), kept_order);
        } else if (keep_at_most > 0 &&
                   list_order(found.attrib, found.name, kept.front().attrib, kept.front().name)) {
            std::pop_heap(kept.begin(), kept.end(), kept_order);
            kept.back().name.assign(found.name);
            kept.back().attrib = found.attrib;
            std::push_heap(kept.begin(), kept.end(), kept_order);
        }
    };
    // The searches give names and kinds only, as the directory holds them;
    // sizes and times are looked up for the entries kept, so a long
    // directory lists quickly.
    platform::Finder finder;
    platform::FoundName found;
    // A pattern for the working directory is matched during the one walk
    // that finds the directories; a pattern with a path has its own search.
    const char* slash = std::strrchr(pattern, '/');
    const uint8_t mask = uint8_t(platform::attr_directory | (slash ? 0 : attrib));
    const platform::NamePattern files(slash ? "" : pattern);
    for (bool more = finder.first("*.*", mask, found); more; more = finder.next(found)) {
        const bool listed =
            is_dir(found.attrib) ? listed_dir(found) : !slash && files.matches(found.name);
        if (listed) offer(found);
    }
    if (slash)
        for (bool more = finder.first(pattern, attrib, found); more; more = finder.next(found))
            if (!is_dir(found.attrib)) offer(found);
    std::sort_heap(kept.begin(), kept.end(), kept_order);

    not_listed = int(total - kept.size());
    const std::string files_dir = slash ? std::string(pattern, size_t(slash - pattern + 1)) : "";
    entry.clear();
    entry.reserve(kept.size());
    for (platform::FindData& f : kept) {
        // An entry gone since the search is no entry.
        if (platform::add_details((is_dir(f.attrib) ? f.name : files_dir + f.name).c_str(), f))
            entry.push_back(from_found(std::move(f)));
    }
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

#include "files/directory.h"

#include "platform/dos.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

bool is_dir(uint8_t attrib) {
    return (attrib & platform::attr_directory) != 0;
}

// A directory is listed unless it is hidden or a system directory, as a
// search with the directory bit alone finds them.
bool listed_dir(const platform::FoundName& f) {
    const uint8_t marks = platform::attr_hidden | platform::attr_system;
    return is_dir(f.attrib) && !(f.attrib & marks) && f.name != ".";
}

// The first eight bytes of a name as one number, the first byte highest
// and a shorter name filled with zeros (which no name holds): names whose
// numbers differ are in the order of their numbers, so most comparisons
// look no further.
uint64_t name_key(std::string_view name) {
    unsigned char bytes[sizeof(uint64_t)] = {};
    // One load for the usual name of eight bytes or more.
    if (name.size() >= sizeof bytes)
        std::memcpy(bytes, name.data(), sizeof bytes);
    else
        std::memcpy(bytes, name.data(), name.size());
    uint64_t key;
    std::memcpy(&key, bytes, sizeof key);
    return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
}

// An entry kept for the list: small, so that the heap moves little; its
// name stays in its slot of the names kept.
struct Kept {
    uint64_t key = 0;
    uint32_t slot = 0;
    uint8_t attrib = 0;
};

// The list's order: directories first, each group by name, character code
// by character code (char_traits<char> compares as unsigned char).
bool list_order(uint8_t a_attrib, uint64_t a_key, std::string_view a, const Kept& b,
                const std::vector<std::string>& names) {
    if (is_dir(a_attrib) != is_dir(b.attrib)) return is_dir(a_attrib);
    if (a_key != b.key) return a_key < b.key;
    return a < names[b.slot];
}

} // namespace

void Directory::read(const char* pattern, uint8_t attrib, int limit) {
    too_long = 0;
    // Only the first `limit` in the list's order are kept, however long the
    // directory: a heap with the last of them on top, which a name that
    // comes before it replaces; sorted once at the end. A name is copied
    // only when it goes into the heap.
    const size_t keep_at_most = size_t(std::max(limit, 0));
    std::vector<Kept> kept;
    std::vector<std::string> names;
    kept.reserve(std::min(keep_at_most, size_t(max_entries)));
    names.reserve(kept.capacity());
    // A name is looked at only when the keys are alike.
    const auto kept_order = [&names](const Kept& a, const Kept& b) {
        if (is_dir(a.attrib) != is_dir(b.attrib)) return is_dir(a.attrib);
        if (a.key != b.key) return a.key < b.key;
        return names[a.slot] < names[b.slot];
    };
    size_t total = 0;
    const auto offer = [&](const platform::FoundName& found) {
        if (found.name.size() > size_t(max_name)) {
            ++too_long;
            return;
        }
        ++total;
        const uint64_t key = name_key(found.name);
        if (kept.size() < keep_at_most) {
            kept.push_back(Kept{key, uint32_t(names.size()), found.attrib});
            names.emplace_back(found.name);
            std::push_heap(kept.begin(), kept.end(), kept_order);
        } else if (keep_at_most > 0 &&
                   list_order(found.attrib, key, found.name, kept.front(), names)) {
            std::pop_heap(kept.begin(), kept.end(), kept_order);
            Kept& last = kept.back();
            last.key = key;
            last.attrib = found.attrib;
            names[last.slot].assign(found.name);
            std::push_heap(kept.begin(), kept.end(), kept_order);
        }
    };
    // The searches give names and kinds only, as the directory holds them;
    // sizes and times are looked up for the one entry shown with them
    // (add_details), so a long directory lists quickly.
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
    files_dir = slash ? std::string(pattern, size_t(slash - pattern + 1)) : "";
    entry.clear();
    entry.reserve(kept.size());
    for (Kept& k : kept)
        entry.push_back(DirEntry{k.attrib, 0, 0, 0, std::move(names[k.slot])});
    count = int16_t(entry.size());
}

bool Directory::add_details(size_t index) {
    DirEntry& e = entry[index];
    platform::FindData found{e.name, e.attrib};
    const bool there =
        platform::add_details((e.is_dir() ? e.name : files_dir + e.name).c_str(), found);
    e.time = there ? found.wr_time : 0;
    e.date = there ? found.wr_date : 0;
    e.size = there ? found.size : 0;
    return there;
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

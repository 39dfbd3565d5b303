// The file selector's list: the subdirectories of the working directory,
// then the files a pattern finds, at most 999 entries in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DirEntry {
    uint8_t attrib = 0; // DOS attribute bits
    // Size, time and date are known once add_details has looked them up.
    uint16_t time = 0;  // DOS packed time word
    uint16_t date = 0;  // DOS packed date word
    uint32_t size = 0;
    std::string name; // as stored on disk, may be longer than 8.3

    bool is_dir() const;
};

class Directory {
  public:
    // The count on the list's frame has room for three digits.
    static constexpr int max_entries = 999;
    // Longer names are left out: the program keeps a file name in at most
    // this many characters, and a name cut short would open another file.
    static constexpr int max_name = 79;

    // Lists the directories of the working directory ("." left out, ".."
    // kept) and what `pattern` with `attrib` finds that is not a directory,
    // each group sorted by name, directories first; the first `limit` of
    // them are kept, and only those are held at any time.
    void read(const char* pattern, uint8_t attrib, int limit = max_entries);

    // Looks up the size, time and date of entry `index` as the disk holds
    // them now; false, and none of them, when it is gone or no longer of
    // the kind it was listed as.
    bool add_details(size_t index);

    // Orders by name, character code by character code.
    static bool compare(const DirEntry& a, const DirEntry& b);

    int16_t count = 0;
    std::vector<DirEntry> entry;
    int not_listed = 0; // entries past the limit
    int too_long = 0;   // names longer than max_name, left out

  private:
    std::string files_dir; // where the files of a pattern with a path are
};

// True when `name` is a file (normal, hidden or system; no directory) that
// opening by this very name finds: the search ignores case, opening does not.
bool file_exists(const char* name);

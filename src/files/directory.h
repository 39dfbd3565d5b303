// The file selector's list: the subdirectories of the working directory,
// then the files a pattern finds, at most 100 entries in all.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct DirEntry {
    uint8_t attrib = 0; // DOS attribute bits
    uint16_t time = 0;  // DOS packed time word
    uint16_t date = 0;  // DOS packed date word
    uint32_t size = 0;
    std::string name; // as stored on disk, may be longer than 8.3

    bool is_dir() const;
};

class Directory {
  public:
    static constexpr int max_entries = 100;
    // Longer names are left out: the program keeps a file name in at most
    // this many characters, and a name cut short would open another file.
    static constexpr int max_name = 79;

    // Searches "*.*" for directories ("." left out, ".." kept) until the list
    // is full, then `pattern` with `attrib` for what is not a directory while
    // room is left. Each group keeps what the searches found first and is
    // then sorted by name.
    void read(const char* pattern, uint8_t attrib);

    // Orders by name, character code by character code.
    static bool compare(const DirEntry& a, const DirEntry& b);

    int16_t count = 0;
    std::array<DirEntry, max_entries> entry;
};

// True when `name` is a file (normal, hidden or system; no directory) that
// opening by this very name finds: the search ignores case, opening does not.
bool file_exists(const char* name);

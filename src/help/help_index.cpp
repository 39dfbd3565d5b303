/*
 * Scans the help file chunk by chunk and writes an index line for each chunk that begins with a
 * backslash, with the position reached just after it. Topic lookup uses the same chunk reader and
 * number parser, so both sides divide lines and read numbers alike.
 */
#include "help/help_index.h"

#include "platform/whole_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

bool parse_help_number(const char*& p, long& value) {
    const char* s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    if (*s < '0' || *s > '9') return false;
    long v = 0;
    // Held at INT_MAX + 1, so a long row of digits cannot overflow. The one extra lets -2147483648
    // through, and marker_topic clamps the positive side back to INT_MAX.
    for (; *s >= '0' && *s <= '9'; ++s)
        v = std::min<long>(v * 10 + (*s - '0'), long(INT_MAX) + 1);
    value = negative ? -v : v;
    p = s;
    return true;
}

int marker_topic(const char* after_backslash) {
    long v = 0;
    if (!parse_help_number(after_backslash, v)) return 0;
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

char* read_help_chunk(platform::File& f, char* buffer) {
    return f.gets(buffer, help_chunk_chars + 1);
}

std::string help_cache_dir() {
    // Relative values do not count, so the place never depends on the
    // working directory.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "tavo").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".cache" / "tavo").string();
    return {};
}

bool write_help_index(platform::File& help_file, const char* index_name,
                      platform::AtTemporary at_temporary) {
    // Written whole, so that an index cut short by a full disk never passes
    // for a current one.
    auto whole = platform::WholeFile::create(index_name, "w", platform::AtLink::replace,
                                             at_temporary);
    if (!whole) return false;
    platform::File& out = whole->file();
    bool ok = help_file.seek(0, 0) == 0;
    char chunk[help_chunk_chars + 1];
    while (ok && !help_file.eof() && read_help_chunk(help_file, chunk)) {
        if (chunk[0] == '\\')
            ok = out.printf("%d, %ld\n", marker_topic(chunk + 1), help_file.tell()) >= 0;
    }
    // A read error ends the loop just as the end of the file does. Without this test, an index of
    // only the first topics would be put in place.
    return ok && !help_file.error() && whole->commit();
}

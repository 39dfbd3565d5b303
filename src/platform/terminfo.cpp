#include "platform/terminfo.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* advice = "TAVO needs a full-screen terminal such as xterm or the Linux "
                               "console: run it in one, or inside tmux or screen";

// The places ncurses looks in, in its order: $TERMINFO, ~/.terminfo, then
// $TERMINFO_DIRS (an empty element standing for the system's), or the
// system's.
std::vector<std::string> terminfo_dirs() {
    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/lib/terminfo",
                                             "/usr/share/terminfo"};
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.emplace_back(t);
    if (const char* home = std::getenv("HOME"); home && *home)
        dirs.push_back(std::string(home) + "/.terminfo");
    const char* list = std::getenv("TERMINFO_DIRS");
    if (!list || !*list) {
        dirs.insert(dirs.end(), system.begin(), system.end());
        return dirs;
    }
    for (const char* p = list;;) {
        const char* end = std::strchr(p, ':');
        const std::string dir(p, end ? size_t(end - p) : std::strlen(p));
        if (dir.empty())
            dirs.insert(dirs.end(), system.begin(), system.end());
        else
            dirs.push_back(dir);
        if (!end) break;
        p = end + 1;
    }
    return dirs;
}

enum class Cup { present, absent, unknown };

// The start of a compiled entry, as far as the string offsets go: a header
// of six little-endian 16-bit counts, then the names, the booleans, the
// numbers (16 or 32 bits by the magic) and the string offsets, of which
// cursor_address is the eleventh.
Cup cursor_address(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Cup::unknown;
    struct stat st {};
    std::array<uint8_t, 16384> bytes{};
    size_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        for (ssize_t r;
             n < bytes.size() && (r = ::read(fd, bytes.data() + n, bytes.size() - n)) > 0;)
            n += size_t(r);
    }
    ::close(fd);
    const auto word = [&](size_t at) { return int16_t(bytes[at] | bytes[at + 1] << 8); };
    if (n < 12) return Cup::unknown;
    const int magic = word(0);
    const int number_size = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    const int names = word(2), booleans = word(4), numbers = word(6), strings = word(8);
    if (number_size == 0 || names < 0 || booleans < 0 || numbers < 0 || strings < 0)
        return Cup::unknown;
    constexpr int cup_index = 10;
    if (strings <= cup_index) return Cup::absent;
    size_t at = 12 + size_t(names) + size_t(booleans);
    at += at % 2; // the numbers start on an even byte
    at += size_t(numbers) * size_t(number_size) + 2 * cup_index;
    if (at + 2 > n) return Cup::unknown;
    return word(at) >= 0 ? Cup::present : Cup::absent; // -1 absent, -2 cancelled
}

// The entry's answer, from the first directory that has one.
Cup entry_cursor_address(const std::string& term) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(term[0])));
    for (const std::string& dir : terminfo_dirs()) {
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            const Cup cup = cursor_address(dir + "/" + sub + "/" + term);
            if (cup != Cup::unknown) return cup;
        }
    }
    return Cup::unknown;
}

} // namespace

std::string terminal_unfit(const char* term) {
    if (!term || !*term) return std::string("TERM is not set; ") + advice;
    const std::string name = term;
    // A name that would lead out of the database has no entry.
    const bool plain = name.find('/') == std::string::npos && name[0] != '.';
    if (name == "dumb" || (plain && entry_cursor_address(name) == Cup::absent)) {
        std::string shown;
        for (const char c : name)
            shown += c > 0x20 && c < 0x7F ? c : '?';
        return "TERM=" + shown + " has no cursor addressing; " + advice;
    }
    return {};
}

} // namespace platform

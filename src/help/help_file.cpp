#include "help/help_file.h"

#include "platform/clock.h"
#include "platform/exe_path.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What is shown of a chunk: everything before its last carriage return, and
// never a line feed, which would scroll the window.
void cut_line_end(char* chunk) {
    if (char* cr = std::strrchr(chunk, '\r')) {
        *cr = '\0';
        return;
    }
    const size_t n = std::strlen(chunk);
    if (n > 0 && chunk[n - 1] == '\n') chunk[n - 1] = '\0';
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : (fs::path(dir) / name).string();
}

struct HelpDir {
    std::string path;
    // The installed data directory belongs to the package or to `make
    // install`: nothing of the program's own making goes there.
    bool installed;
};

// Where the help file may be: the working directory, then the data
// directory of an installed program (<prefix>/bin/tavo reads
// <prefix>/share/tavo), then the source tree's data directory for a
// program run from its build directory.
std::vector<HelpDir> help_dirs() {
    std::vector<HelpDir> dirs{{"", false}};
    const std::string exe = platform::executable_path();
    if (!exe.empty()) {
        const fs::path bin = fs::path(exe).parent_path();
        dirs.push_back({(bin.parent_path() / "share" / "tavo").string(), true});
        dirs.push_back({(bin.parent_path() / "data").string(), false});
    }
    return dirs;
}

// Looks the name up in a directory, with no regard to case, as DOS did.
bool find_file(const std::string& dir, const std::string& name, std::string& path) {
    platform::Finder finder;
    platform::FindData found;
    if (!finder.first(join(dir, name).c_str(), 0, found)) return false;
    path = join(dir, found.name);
    return true;
}

bool current(const std::string& index, int64_t help_mtime) {
    int64_t t = 0;
    return platform::file_mtime(index.c_str(), t) && t >= help_mtime;
}

// How long a program that finds the index's temporary taken waits for the
// program making it, before it takes the temporary for a killed one's; one
// not written to for longer than that is taken for a killed one's at once.
constexpr int64_t other_writer_wait_ms = 2000;
constexpr int64_t other_writer_poll_ms = 20;

bool being_written(const std::string& temp) {
    int64_t mtime = 0;
    return platform::file_mtime(temp.c_str(), mtime) &&
           std::time(nullptr) - mtime <= other_writer_wait_ms / 1000;
}

// Waits while another program's temporary stands beside the index; true
// when the index that program made is current.
bool made_by_another(const std::string& index, int64_t help_mtime) {
    const std::string temp = platform::WholeFile::temporary_name(index);
    for (int64_t waited = 0;; waited += other_writer_poll_ms) {
        if (current(index, help_mtime)) return true;
        // The other program's commit takes the temporary away and puts the
        // index in place in one step: look at the index once more.
        if (!being_written(temp) || waited >= other_writer_wait_ms)
            return current(index, help_mtime);
        platform::clock().sleep_ms(other_writer_poll_ms);
    }
}

} // namespace

HelpFile::HelpFile() = default;
HelpFile::~HelpFile() = default;

std::string HelpFile::file_name_for(const char* name) {
    std::string base = name ? name : "";
    if (base.find('.') == std::string::npos) base += ".HLP";
    return base;
}

void HelpFile::close() {
    hlp.reset();
    hdx.reset();
    file_name.clear();
    index_name.clear();
}

HelpFile::Opening HelpFile::open(const char* name, const BuildIndex& build) {
    close();
    const std::string base = file_name_for(name);
    HelpDir dir;
    bool found = false;
    for (const HelpDir& d : help_dirs()) {
        if (find_file(d.path, base, file_name)) {
            dir = d;
            found = true;
            break;
        }
    }
    if (!found) return Opening::not_found;

    int64_t help_mtime = 0;
    platform::file_mtime(file_name.c_str(), help_mtime);
    hlp = platform::File::open(file_name.c_str(), "rb");
    if (!hlp) {
        file_name.clear();
        return Opening::cannot_open;
    }
    return open_index(dir.path, dir.installed, help_mtime, build);
}

// The index lives beside the help file, or in the user's cache directory
// when it is stale there and that directory is the installed one or cannot
// be written.
HelpFile::Opening HelpFile::open_index(const std::string& dir, bool installed, int64_t help_mtime,
                                       const BuildIndex& build) {
    const std::string help_base = fs::path(file_name).filename().string();
    const std::string index_base = help_base.substr(0, help_base.find('.')) + ".HDX";

    std::string index = join(dir, index_base);
    bool stale = !current(index, help_mtime);
    if (stale && (installed || !platform::directory_writable(dir.empty() ? "." : dir.c_str()))) {
        const std::string cache = help_cache_dir();
        if (!cache.empty()) {
            index = join(cache, index_base);
            stale = !current(index, help_mtime);
            if (stale) {
                std::error_code ignored;
                fs::create_directories(cache, ignored);
            }
        }
    }
    if (stale && !build(index.c_str())) return Opening::cannot_build_index;
    hdx = platform::File::open(index.c_str(), "r");
    if (!hdx) return Opening::cannot_open_index;
    index_name = index;
    return Opening::opened;
}

bool HelpFile::write_index(const char* index) {
    int64_t help_mtime = 0;
    platform::file_mtime(file_name.c_str(), help_mtime);
    errno = 0;
    bool made = hlp && write_help_index(*hlp, index, platform::AtTemporary::leave);
    if (!made && hlp && errno == EEXIST)
        made = made_by_another(index, help_mtime) ||
               write_help_index(*hlp, index, platform::AtTemporary::remove);
    return made;
}

int32_t HelpFile::find(int topic) {
    if (!hlp) return -1;
    const int32_t offset = find_in_index(topic);
    if (offset >= 0 && marker_ends_at(offset, topic)) return offset;
    return scan(topic);
}

int32_t HelpFile::find_in_index(int topic) {
    if (!hdx || hdx->seek(0, 0) != 0) return -1;
    char line[80];
    while (hdx->gets(line, sizeof line)) {
        const char* p = line;
        long number = 0, offset = 0;
        if (!parse_help_number(p, number) || *p != ',') continue;
        ++p;
        if (!parse_help_number(p, offset) || offset < 0 || offset > INT32_MAX) continue;
        if (number == topic) return int32_t(offset);
    }
    return -1;
}

int32_t HelpFile::scan(int topic) {
    if (hlp->seek(0, 0) != 0) return -1;
    char chunk[chunk_chars + 1];
    while (!hlp->eof() && read_help_chunk(*hlp, chunk)) {
        if (chunk[0] == '\\' && marker_topic(chunk + 1) == topic) return int32_t(hlp->tell());
    }
    return -1;
}

// Whether the chunk that ends at `offset` is the marker of `topic`: an
// index can be older than its help file and still carry a later stamp
// (a file copied with its old time, one edited in the same second).
bool HelpFile::marker_ends_at(int32_t offset, int topic) {
    if (offset <= 0) return false;
    const int32_t from = std::max<int32_t>(0, offset - (chunk_chars + 1));
    char bytes[chunk_chars + 2];
    const size_t n = size_t(offset - from);
    if (hlp->seek(from, 0) != 0 || hlp->read(bytes, 1, n) != n) return false;
    bytes[n] = '\0';
    // The chunk starts after the line feed that ends the line before it; a
    // chunk with none before it is a full one of a long line.
    size_t start = from == 0 ? 0 : n - chunk_chars;
    for (size_t i = n - 1; i-- > 0;) {
        if (bytes[i] == '\n') {
            start = std::max(start, i + 1);
            break;
        }
    }
    // A chunk ends at a line feed or when it is full; anywhere else the
    // offset points into the middle of a line.
    const bool chunk_ends_here = bytes[n - 1] == '\n' || n - start == size_t(chunk_chars);
    return chunk_ends_here && bytes[start] == '\\' && marker_topic(bytes + start + 1) == topic;
}

int HelpFile::read(int32_t offset, Text& text) {
    if (!hlp || hlp->seek(offset, 0) != 0) return 0;
    int count = 0;
    while (count < max_lines) {
        char* chunk = text[size_t(count)].data();
        if (!read_help_chunk(*hlp, chunk) || chunk[0] == '\\') break;
        cut_line_end(chunk);
        ++count;
    }
    return count;
}

#include "screens/help/help.h"

#include "help/help_index.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exe_path.h"
#include "platform/keys.h"
#include "platform/whole_file.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/scroll.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <vector>

Help help;

namespace {

namespace fs = std::filesystem;

// The constructor's own messages come before the colour sets matter.
const signed char help_notice_atr[6] = {0x00, 0x07, 0x0F, 0x07, 0x0F, 0};

void tell(const signed char* attrs, const char* text, int row = 10, int col = 25) {
    zNotice box(row, col, attrs, text, 1);
    box.wait();
}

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

Help::Help() : atr(help_notice_atr) {}

Help::Help(const char* name, const signed char* attrs) : Help() {
    open(name, attrs);
}

Help::~Help() = default;

void Help::reset() {
    hlp.reset();
    hdx.reset();
    top = 0;
    window.reset();
    text.reset();
    file_name.clear();
    index_name.clear();
}

void Help::open(const char* name, const signed char* attrs) {
    reset();
    atr = attrs ? attrs : help_notice_atr;
    {
        zScreenArea screen(0, 0, platform::screen_rows, platform::screen_cols, help_notice_atr);
        screen.cleareop();
        screen.cursor(0, 0);
    }

    std::string base = name ? name : "";
    if (base.find('.') == std::string::npos) base += ".HLP";

    HelpDir dir;
    bool found = false;
    for (const HelpDir& d : help_dirs()) {
        if (find_file(d.path, base, file_name)) {
            dir = d;
            found = true;
            break;
        }
    }
    if (!found) {
        const std::string message =
            "SORRY, NO HELP FILE AVAILABLE\nCHECK YOUR DISTRIBUTION DISK\n     FOR '" + base + "'";
        tell(help_notice_atr, message.c_str());
        return;
    }

    int64_t help_mtime = 0;
    platform::file_mtime(file_name.c_str(), help_mtime);
    hlp = platform::File::open(file_name.c_str(), "rb");
    if (!hlp) {
        file_name.clear();
        tell(help_notice_atr, "PROBLEM OPENING HELP FILE");
        return;
    }
    open_index(dir.path, dir.installed, help_mtime);
}

// The index lives beside the help file, or in the user's cache directory
// when it is stale there and that directory is the installed one or cannot
// be written.
void Help::open_index(const std::string& dir, bool installed, int64_t help_mtime) {
    const std::string help_base = fs::path(file_name).filename().string();
    const std::string index_base = help_base.substr(0, help_base.find('.')) + ".HDX";

    std::string index = join(dir, index_base);
    bool build = !current(index, help_mtime);
    if (build && (installed || !platform::directory_writable(dir.empty() ? "." : dir.c_str()))) {
        const std::string cache = help_cache_dir();
        if (!cache.empty()) {
            index = join(cache, index_base);
            build = !current(index, help_mtime);
            if (build) {
                std::error_code ignored;
                fs::create_directories(cache, ignored);
            }
        }
    }
    if (build && make_new_indx(index.c_str()) == -1) {
        tell(help_notice_atr, "CANNOT BUILD HELP");
        return;
    }
    hdx = platform::File::open(index.c_str(), "r");
    if (!hdx) {
        tell(help_notice_atr, "CANNOT OPEN HELP FILE");
        return;
    }
    index_name = index;
}

int Help::make_new_indx(const char* name) {
    zNotice building(11, 30, help_notice_atr, "BUILDING HELP\nPLEASE WAIT", 1);
    // Programs started together each find the index missing: the one whose
    // temporary is taken, or whose commit another's has beaten, uses the
    // index the other made.
    int64_t help_mtime = 0;
    platform::file_mtime(file_name.c_str(), help_mtime);
    errno = 0;
    bool made = hlp && write_help_index(*hlp, name, platform::AtTemporary::leave);
    if (!made && hlp && errno == EEXIST)
        made = made_by_another(name, help_mtime) ||
               write_help_index(*hlp, name, platform::AtTemporary::remove);
    if (!made) {
        tell(help_notice_atr, "CANNOT CREATE HELP INDEX");
        return -1;
    }
    return 1;
}

int32_t Help::find(int topic) {
    if (!hlp) return -1;
    const int32_t offset = find_in_index(topic);
    if (offset >= 0 && marker_ends_at(offset, topic)) return offset;
    return scan(topic);
}

int32_t Help::find_in_index(int topic) {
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

int32_t Help::scan(int topic) {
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
bool Help::marker_ends_at(int32_t offset, int topic) {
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

int Help::read(int32_t offset) {
    if (!hlp || !text || hlp->seek(offset, 0) != 0) return 0;
    int count = 0;
    while (count < max_lines) {
        char* chunk = (*text)[size_t(count)].data();
        if (!read_help_chunk(*hlp, chunk) || chunk[0] == '\\') break;
        cut_line_end(chunk);
        ++count;
    }
    return count;
}

void Help::page(int16_t first) {
    if (!window || !text) return;
    window->rowcol(0, 0);
    window->cleareop();
    int line = first;
    for (int row = 0; row < window_rows && line < lines; ++row, ++line) {
        window->rowcol(row, 0);
        window->printf("%s", (*text)[size_t(line)].data());
    }
}

void Help::display(int topic) {
    if (!hlp) {
        tell(atr, "SORRY, NO HELP FILE AVAILABLE");
        return;
    }
    // The buffer and the window go on every way out.
    struct Release {
        Help& h;
        ~Release() {
            h.window.reset();
            h.text.reset();
        }
    } release{*this};
    text.reset(new (std::nothrow) Text);
    if (!text) {
        tell(atr, "SORRY, NOT ENOUGH MEMORY FOR HELP");
        return;
    }
    view(topic);
}

void Help::view(int topic) {
    const int32_t offset = find(topic);
    if (offset < 0) {
        tell(atr, "INVALID HELP INDEX");
        return;
    }
    lines = int16_t(read(offset));
    if (lines == 0) {
        tell(atr, "SORRY, SOFTWARE BUG READING HELP");
        return;
    }

    // The box keeps the cursor position it found and puts it back on closing.
    window = std::make_unique<zBox>(5, 10, window_rows + 2, window_cols + 2, atr, 1);
    if (window->status_code() != 0) {
        window.reset();
        tell(atr, "SORRY, NOT ENOUGH MEMORY FOR HELP");
        return;
    }
    window->focus(0, 0); // the first line of text
    window->title("HELP");
    zScrollbar bar(zScrollSpec{6, 71, window_rows, atr}, 1);

    const int last_top = lines - window_rows; // negative when all lines fit
    top = 0;
    page(0);
    for (;;) {
        if (lines > window_rows) mark_frame();
        const int before = top;
        zEvent e = zEQ.get(ev_all, 1);
        int extra = zEQ.buttons;
        const int answer = bar.process_event(e, extra);
        if (answer == ev_cancelled) break;
        if (answer == ev_not_mine && e.kind == ev_key) {
            const uint16_t k = uint16_t(e.code);
            if (k == key::esc) break;
            if (k == key::pgdn && top < last_top) top = int16_t(std::min(top + 9, last_top));
            if (k == key::pgup && top > 0) top = int16_t(std::max(top - 9, 0));
            if (k == key::up && top > 0) --top;
            if (k == key::down && top < last_top) ++top;
        } else if (answer == sb_up && top > 0) {
            --top;
        } else if (answer == sb_down && top < last_top) {
            ++top;
        } else if (answer >= sb_vthumb && answer <= sb_vthumb + 100) {
            top = int16_t(std::max(0, (answer - sb_vthumb) * last_top / 100));
        }
        if (top != before || (answer >= sb_vthumb && answer <= sb_vthumb + 100)) page(top);
        if (lines > window_rows) bar.set(top * 100 / last_top);
    }
}

// "MORE" and an arrow on the frame where there is more text above or below.
void Help::mark_frame() {
    const int attr = uint8_t(atr[1]);
    // Without a mark the frame's own line is drawn again.
    const uint8_t line = platform::frame_glyph(atr[0], 5);
    const auto mark = [&](int row, bool more, uint8_t arrow) {
        static constexpr char word[] = "MORE ";
        for (int i = 0; i < 6; ++i) {
            const uint8_t ch = !more ? line : i < 5 ? uint8_t(word[i]) : arrow;
            // Rows -1 and 10 of the inside are the frame's top and bottom.
            window->update(row, 49 + i, platform::make_cell(ch, uint8_t(attr)));
        }
    };
    mark(-1, top > 0, 0x1E);
    mark(window_rows, top < lines - window_rows, 0x1F);
}

// The help file and its index, whatever they hold, and the viewer driven by
// arbitrary keys and clicks.
//
// Input: the topic (a signed byte), a flags byte (bit 0: an index file is
// there, bit 1: it is newer than the help file, so it is used as it is),
// the number of script items (low 5 bits of a byte) and one byte each, then
// the help file's bytes, then after "\0HDX\0" the index's bytes.
//
// Properties: a topic is found exactly when the help file has a marker line
// for it, and what is found is the end of such a marker, whatever the index
// says; the viewer closes on Esc and leaves the screen as it found it.
#include "screens/help/help.h"
#include "platform/keys.h"
#include "support.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const signed char atr[6] = {0, 0x70, 0x7F, 0x07, 0x0F, 0};

// The topic of a marker as the help file's reader takes it: blanks, a sign,
// digits; no digits is topic 0.
int marker_topic(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (s[i] - '0'), (long long)INT_MAX + 1);
    if (negative) v = -v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Where each marker of `topic` ends: the file read as lines of at most 59
// characters, a longer line going on as further lines.
std::vector<long> marker_ends(std::string_view file, int topic) {
    std::vector<long> ends;
    size_t at = 0;
    while (at < file.size()) {
        size_t n = 0;
        while (at + n < file.size() && n < size_t(Help::chunk_chars)) {
            ++n;
            if (file[at + n - 1] == '\n') break;
        }
        const std::string_view chunk = file.substr(at, n);
        at += n;
        if (chunk[0] == '\\' && marker_topic(chunk.substr(1)) == topic) ends.push_back(long(at));
    }
    return ends;
}

struct Item {
    enum { key, click } kind;
    uint16_t word = 0;
    int row = 0, col = 0;
};

// Keys of the viewer and clicks on its scroll bar (column 71, rows 6 to
// 15), with a few the viewer does not use.
constexpr std::array<Item, 12> items{{
    {Item::key, key::pgdn},
    {Item::key, key::pgup},
    {Item::key, key::down},
    {Item::key, key::up},
    {Item::key, key::home},
    {Item::key, key::enter},
    {Item::key, 0x1E61},
    {Item::click, 0, 6, 71},
    {Item::click, 0, 15, 71},
    {Item::click, 0, 10, 71},
    {Item::click, 0, 13, 71},
    {Item::click, 0, 0, 0},
}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    fuzz::Reader in(data, size);
    const int topic = int8_t(in.byte());
    const uint8_t flags = in.byte();
    std::vector<uint8_t> script(in.byte() & 31);
    for (uint8_t& b : script)
        b = in.byte();
    const std::string_view help_file = in.until(std::string_view("\0HDX\0", 5));
    const std::string_view index_file = in.rest();

    std::remove("TAVO.HDX");
    fuzz::write_file("TAVO.HLP", help_file);
    fuzz::set_mtime("TAVO.HLP", 1'000'000);
    if (flags & 1) {
        fuzz::write_file("TAVO.HDX", index_file);
        fuzz::set_mtime("TAVO.HDX", flags & 2 ? 2'000'000 : 500'000);
    }

    Help h;
    {
        // Any message of opening is answered; what it leaves over goes with it.
        fuzz::Session opening;
        for (int i = 0; i < 4; ++i)
            opening.screen.key(key::esc);
        h.open("TAVO", atr);
    }
    fuzz::check(h.available(), "the help file that is there was not opened");

    const std::vector<long> ends = marker_ends(help_file, topic);
    const long found = h.find(topic);
    if (ends.empty()) {
        fuzz::check(found == -1, "a topic found that has no marker");
    } else {
        bool at_marker = false;
        for (long e : ends)
            at_marker = at_marker || e == found;
        fuzz::check(at_marker, "a topic found elsewhere than after its marker");
    }

    fuzz::Session viewing;
    for (uint8_t b : script) {
        const Item& it = items[b % items.size()];
        if (it.kind == Item::key)
            viewing.screen.key(it.word);
        else
            viewing.screen.click(it.row, it.col);
    }
    for (int i = 0; i < 4; ++i)
        viewing.screen.key(key::esc);
    const std::string before = viewing.screen.screen_text();
    try {
        h.display(topic);
    } catch (const platform::HeadlessScriptExhausted&) {
        fuzz::fail("the help viewer did not close on Esc");
    }
    fuzz::check(viewing.screen.screen_text() == before, "the help viewer left the screen changed");
    return 0;
}
